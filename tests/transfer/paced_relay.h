// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two pseudo-terminals joined master to master by a thread that passes
// bytes each way at a line's pace, as a cable between two UARTs would: what
// one side writes on its slave comes out of the other's slave no faster
// than the rate allows, one byte after the other. The soak's paced device
// only talks; a transfer needs both ways paced. Unpaced, it is a cable
// between two programs that each want a terminal of their own.
#include <string>
#include <thread>

namespace qvtest {

class PacedRelay {
 public:
  // What an end of the cable is.
  enum class End {
    kTerminal,  // a pty: opened by its slave's path (a serial device, ser2net)
    // A socket given to a program as its standard input and output. lrzsz on
    // a pty flushes its output as it exits, which drops its last ACK while
    // the pty still holds it (a UART's drain would have sent it first).
    kSocket,
  };

  // `bytesPerSecond` each way, e.g. 11520 for 115200 8N1 (10 bits a byte);
  // 0 passes bytes as fast as they come.
  PacedRelay(double bytesPerSecond, End end0, End end1);
  ~PacedRelay();
  PacedRelay(const PacedRelay&) = delete;
  PacedRelay& operator=(const PacedRelay&) = delete;

  bool Ok() const { return m_masters[0] >= 0 && m_masters[1] >= 0 && m_stop >= 0; }
  // A terminal end's slave path ("" for a socket end).
  const std::string& SlavePath(int end) const { return m_slavePaths[end]; }
  // The descriptor a program on `end` takes as its standard input and
  // output (close-on-exec here; a dup2 in the child keeps it).
  int ProgramFd(int end) const { return m_slaves[end]; }

 private:
  void Run();

  const double m_bytesPerSecond;
  int m_masters[2] = {-1, -1};  // the relay's side: a pty's master, or a socket
  int m_slaves[2] = {-1, -1};   // the far side, held open so it never hangs up
  std::string m_slavePaths[2];
  int m_stop = -1;  // an eventfd that ends the thread
  std::thread m_thread;
};

}  // namespace qvtest
