// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/linked_device.h"

#include <system_error>
#include <utility>

namespace qvtest {

namespace fs = std::filesystem;

// Keeps a symbolic link aimed at the slave of a pty it owns, where each plug-in makes a fresh pty
// and then swaps the link over with one rename.
LinkedDevice::LinkedDevice(fs::path link) : m_link(std::move(link)) {
  Plug();
}

LinkedDevice::~LinkedDevice() {
  Unplug();
}

void LinkedDevice::Plug() {
  m_pty = std::make_unique<PtyPair>();
  const fs::path made = m_link.string() + ".new";
  fs::create_symlink(m_pty->SlavePath(), made);
  fs::rename(made, m_link);
}

void LinkedDevice::Unplug() {
  if (!m_pty) return;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove(m_link, ignored);
  m_pty.reset();
}

}  // namespace qvtest
