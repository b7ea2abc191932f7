// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// lrzsz (sx, rx, sb, rb) as the far side of a transfer: an unpaced relay
// between the program's socket and a pty whose slave our side opens by its
// path (directly, or through ser2net). Not the pty's master itself: lrzsz's
// terminal ioctls there reach our slave's settings, and its flush at exit
// drops its own last ACK (see PacedRelay::End).
// The program runs in a folder of its own, where a receiver puts its files
// and a sender finds them, and dies with the test's thread
// (PR_SET_PDEATHSIG).
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/testkit/wait_until.h"
#include "tests/transfer/paced_relay.h"

namespace qvtest {

class LrzszPeer {
 public:
  // Where `program` ("sx", "rb", ...) is installed; "" when it is not.
  static std::string ProgramPath(const std::string& program);

  LrzszPeer();   // the ptys and the folder
  ~LrzszPeer();  // kills a program still running, removes the folder
  LrzszPeer(const LrzszPeer&) = delete;
  LrzszPeer& operator=(const LrzszPeer&) = delete;

  bool Ok() const { return m_cable.Ok() && !m_folder.empty(); }
  // Our end of the cable.
  const std::string& SlavePath() const { return m_cable.SlavePath(0); }
  const std::string& Folder() const { return m_folder; }

  // Writes `bytes` as `name` in the folder.
  bool PutFile(const std::string& name, const std::string& bytes) const;
  // The file's bytes; nothing when it cannot be read.
  std::optional<std::string> FileBytes(const std::string& name) const;

  // Starts `argv` (argv[0] a program name) on the cable's far end; false when
  // it cannot start.
  bool Start(const std::vector<std::string>& argv);
  // Waits until the program ends: its exit code (lrzsz gives up with 128),
  // or minus the signal that ended it; nothing when `limit` passed first.
  std::optional<int> Wait(std::chrono::milliseconds limit = kHangGuard);
  void Kill();
  // Stops the program (SIGSTOP) and lets it go on (SIGCONT): what comes
  // meanwhile waits for it in its socket, to be read in one go.
  void Pause();
  void Resume();
  // What the program wrote on standard error.
  std::string ErrorOutput() const;
  // Writes `bytes` as the program would (when none runs: a device talking).
  bool WriteAsProgram(const std::string& bytes) const;

 private:
  PacedRelay m_cable{0, PacedRelay::End::kTerminal, PacedRelay::End::kSocket};
  std::string m_folder;
  pid_t m_pid = -1;
};

}  // namespace qvtest
