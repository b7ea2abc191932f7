#pragma once
// Debian's ser2net as a child process on 127.0.0.1, serving one device (a
// pty's slave side) on two ports: Telnet with RFC 2217, and raw TCP. The
// configuration is written to a temporary folder; the ports are free ones.
#include <sys/types.h>

#include <string>

namespace qvtest {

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

  int TelnetPort() const { return m_telnetPort; }
  int RawPort() const { return m_rawPort; }
  std::string Rfc2217Url() const;
  std::string RawUrl() const;
  std::string Log() const;

 private:
  std::string m_devicePath;
  std::string m_folder;
  int m_telnetPort = 0;
  int m_rawPort = 0;
  pid_t m_pid = -1;
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment.
int FreeLocalPort();
// True while a socket listens on 127.0.0.1:`port` (read from /proc/net/tcp,
// so no connection is made).
bool LocalPortListens(int port);

}  // namespace qvtest
