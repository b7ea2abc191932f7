// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/ports/device_holders.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Device and inode number together identify a file, so a path and a link that leads to it compare
// equal, while a second node made for the same hardware has its own inode and does not.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The pid a /proc entry stands for; 0 for the other entries.
int PidOf(const fs::path& entry) {
  const std::string name = entry.filename().string();
  if (name.empty() ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return std::atoi(name.c_str());
}

// Each entry in the fd folder is a link, and stat follows it to the open file. When the folder
// cannot be read, `ec` ends the loop and the answer is false, as for a process without the device.
bool HoldsFile(const fs::path& processFolder, const struct stat& device) {
  std::error_code ec;
  for (fs::directory_iterator it(processFolder / "fd", ec), end; !ec && it != end;
       it.increment(ec)) {
    struct stat target;
    if (stat(it->path().c_str(), &target) == 0 && SameFile(target, device)) return true;
  }
  return false;
}

}  // namespace

std::vector<DeviceHolder> ProcessesHoldingDevice(const std::string& path,
                                                 const std::string& procRoot) {
  std::vector<DeviceHolder> holders;
  struct stat device;
  if (stat(path.c_str(), &device) != 0) return holders;
  const int self = static_cast<int>(getpid());
  std::error_code ec;
  for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const int pid = PidOf(it->path());
    // The pid tests come first, so the walk through a descriptor folder is spent on other
    // processes only.
    if (pid == 0 || pid == self || !HoldsFile(it->path(), device)) continue;
    std::string name;
    // A process may end between the two looks at it; its name then stays empty and the pid is
    // still listed.
    std::ifstream comm(it->path() / "comm");
    std::getline(comm, name);
    holders.push_back({pid, name});
  }
  std::sort(holders.begin(), holders.end(),
            [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
  return holders;
}

std::string DeviceGroupName(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "";
  group entry;
  group* found = nullptr;
  char buffer[4096];
  // A group id without an entry returns 0 and leaves `found` null, so both are tested. The name
  // lies in `buffer`, and the return copies it into a string.
  if (getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
    return "";
  }
  return found->gr_name;
}

}  // namespace platform
