// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Debian's ser2net as a child process on 127.0.0.1, serving one device (a
// pty's slave side) on two ports: Telnet with RFC 2217, and raw TCP. The
// configuration is written to a temporary folder; the ports are reserved for
// the server's lifetime, so that a test running beside it cannot take them
// while the server is stopped and started again.
#include <sys/types.h>

#include <string>

namespace qvtest {

// A TCP port on 127.0.0.1 held bound (not listening) by this object for as
// long as it lives: no socket that asks the system for a free port gets it,
// while a server that binds with SO_REUSEADDR (ser2net, the fake servers) may
// listen on it meanwhile. Connections to it are refused while none listens.
// Port() is 0 when no port could be bound.
class ReservedLocalPort {
 public:
  ReservedLocalPort();
  ~ReservedLocalPort();
  ReservedLocalPort(const ReservedLocalPort&) = delete;
  ReservedLocalPort& operator=(const ReservedLocalPort&) = delete;

  int Port() const { return m_port; }

 private:
  int m_socket = -1;
  int m_port = 0;
};

class Ser2NetServer {
 public:
  // Where the program is; "" when it is not installed.
  static std::string ProgramPath();

  explicit Ser2NetServer(std::string devicePath);
  ~Ser2NetServer();  // stops the server and removes its folder
  Ser2NetServer(const Ser2NetServer&) = delete;
  Ser2NetServer& operator=(const Ser2NetServer&) = delete;

  // Starts the server and waits until both ports listen; false when it
  // does not come up (its output is then in Log()).
  bool Start();
  // Ends the server (SIGTERM, then waits for it): its connections close.
  void Stop();
  bool Running() const { return m_pid > 0; }
  // The server has the device open: it opens it for a client, and a raw
  // port's client is connected before that.
  bool HoldsDevice() const;

  int TelnetPort() const { return m_telnetPort.Port(); }
  int RawPort() const { return m_rawPort.Port(); }
  std::string Rfc2217Url() const;
  std::string RawUrl() const;
  std::string Log() const;

 private:
  std::string m_devicePath;
  std::string m_folder;
  ReservedLocalPort m_telnetPort;
  ReservedLocalPort m_rawPort;
  pid_t m_pid = -1;
};

// True while a socket listens on 127.0.0.1:`port` (read from /proc/net/tcp,
// so no connection is made).
bool LocalPortListens(int port);

}  // namespace qvtest
