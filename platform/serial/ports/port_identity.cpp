// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/ports/port_identity.h"

#include <sys/stat.h>

#include "platform/serial/ports/com_ports.h"

namespace platform {

namespace {

// The same file, or the same character device reached through another node
// (a node made in a container, or by mknod beside the system's).
bool SameDevice(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
  if (first.st_dev == second.st_dev && first.st_ino == second.st_ino) return true;
  return S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

}  // namespace

bool NamesPort(std::string_view given, int number, const std::string& devicePath) {
  if (given.empty()) return false;
  const int givenNumber = ParseComName(given);
  if (givenNumber != 0) return givenNumber == number;
  // A path of a device gone away names it still, as written.
  if (given == devicePath) return true;
  return SameDevice(std::string(given), devicePath);
}

}  // namespace platform
