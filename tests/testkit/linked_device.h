// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device reached through a link that goes away with it and is made again
// when it comes back on a new pseudo-terminal, as socat's link= does when it
// is restarted: the program opens the link's path.
#include <filesystem>
#include <memory>

#include "tests/testkit/pty_pair.h"

namespace qvtest {

class LinkedDevice {
 public:
  explicit LinkedDevice(std::filesystem::path link);  // plugged in
  ~LinkedDevice();                                    // unplugged
  LinkedDevice(const LinkedDevice&) = delete;
  LinkedDevice& operator=(const LinkedDevice&) = delete;

  // A new pty, and the link made beside it and renamed into place, so that
  // it is never seen half made.
  void Plug();
  // The link removed, then the master closed: the slave side hangs up.
  void Unplug();
  PtyPair& Pty() { return *m_pty; }

 private:
  std::filesystem::path m_link;
  std::unique_ptr<PtyPair> m_pty;
};

}  // namespace qvtest
