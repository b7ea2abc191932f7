// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/ser2net_server.h"

#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/testkit/spawn_with_output.h"
#include "tests/testkit/wait_until.h"

namespace qvtest {

namespace {

// Runs ser2net as a child process and tells from /proc what it is doing, without connecting to it.
// The two port members are reserved before the constructor's body writes them into the
// configuration, which each later Start uses again. Start spawns the program and waits until both
// ports listen; Stop ends and reaps it. A positive m_pid means a child that is not reaped yet, and
// Start, Stop and HoldsDevice all go by it.
constexpr const char* kProgramPlaces[] = {"/usr/sbin/ser2net", "/usr/bin/ser2net"};
constexpr std::chrono::seconds kStartLimit{20};

}  // namespace

ReservedLocalPort::ReservedLocalPort() {
  m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_socket < 0) return;
  const int on = 1;
  // Linux lets the server bind the same port while this socket holds it because both set the
  // option and this one does not listen. It has to be set before the bind below.
  setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Port 0: the system picks one no other socket holds, once.
  if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    // getsockname has replaced the 0 with the chosen port, in network byte order. If either call
    // fails, m_port stays 0 and Start refuses to run.
    m_port = ntohs(address.sin_port);
  }
}

ReservedLocalPort::~ReservedLocalPort() {
  if (m_socket >= 0) close(m_socket);
}

bool LocalPortListens(int port) {
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;  // TCP_LISTEN
  }
  return false;
}

std::string Ser2NetServer::ProgramPath() {
  for (const char* place : kProgramPlaces) {
    if (access(place, X_OK) == 0) return place;
  }
  return "";
}

Ser2NetServer::Ser2NetServer(std::string devicePath) : m_devicePath(std::move(devicePath)) {
  // An array rather than a pointer to a literal, since mkdtemp writes the final name over the X
  // characters.
  char pattern[] = "/tmp/qv-ser2net-XXXXXX";
  if (mkdtemp(pattern) != nullptr) m_folder = pattern;
  // "local": no modem-line checks, as for a device without them.
  std::ofstream config(m_folder + "/ser2net.yaml");
  config << "%YAML 1.1\n---\n"
         << "connection: &telnet\n"
         << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << TelnetPort() << "\n"
         << "  connector: serialdev," << m_devicePath << ",9600n81,local\n"
         << "connection: &raw\n"
         << "  accepter: tcp,127.0.0.1," << RawPort() << "\n"
         << "  connector: serialdev," << m_devicePath << ",9600n81,local\n";
}

Ser2NetServer::~Ser2NetServer() {
  Stop();
  if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
}

bool Ser2NetServer::Start() {
  if (m_pid > 0) return true;
  if (TelnetPort() == 0 || RawPort() == 0) return false;
  std::string program = ProgramPath();
  std::string config = m_folder + "/ser2net.yaml";
  // argv takes pointers to writable characters, so the flags are strings that live until the
  // spawn. Without -n the server would detach into another process and m_pid would not be the one
  // that serves.
  std::string flagNoDaemon = "-n", flagConfig = "-c", flagNoLocks = "-u";
  std::vector<char*> argv = {program.data(),    flagNoDaemon.data(), flagNoLocks.data(),
                             flagConfig.data(), config.data(),       nullptr};
  m_pid = SpawnWithOutput(argv.data(), environ, m_folder + "/out.log", m_folder + "/err.log");
  if (m_pid <= 0) return false;
  bool ended = false;
  const auto listening = [this] {
    return LocalPortListens(TelnetPort()) && LocalPortListens(RawPort());
  };
  WaitUntil(
      [&] {
        // Gives 0 while the child runs and its pid once it has ended, so a server that fails at
        // once does not cost the whole start limit.
        ended = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
        return ended || listening();
      },
      kStartLimit);
  // Keeps Stop from signalling a number the system may have given to another process.
  if (ended) m_pid = -1;  // already reaped
  // Asked again because the wait also ends when the limit passes; the Stop below then ends a child
  // that runs but does not listen.
  if (!ended && listening()) return true;
  Stop();
  return false;
}

void Ser2NetServer::Stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

bool Ser2NetServer::HoldsDevice() const {
  if (m_pid <= 0) return false;
  std::error_code ec;
  const std::filesystem::path fds = "/proc/" + std::to_string(m_pid) + "/fd";
  // The server may exit during the walk; the error code then ends the loop instead of an
  // exception.
  for (std::filesystem::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    // Each entry links to the file behind the descriptor. The texts must be equal, so m_devicePath
    // has to be the device's own path, such as /dev/pts/3, not a link to it.
    if (std::filesystem::read_symlink(it->path(), linkError) == m_devicePath) return true;
  }
  return false;
}

std::string Ser2NetServer::Rfc2217Url() const {
  return "rfc2217://127.0.0.1:" + std::to_string(TelnetPort());
}

std::string Ser2NetServer::RawUrl() const {
  return "tcp://127.0.0.1:" + std::to_string(RawPort());
}

std::string Ser2NetServer::Log() const {
  std::ifstream out(m_folder + "/out.log"), err(m_folder + "/err.log");
  std::stringstream all;
  all << out.rdbuf() << err.rdbuf();
  return all.str();
}

}  // namespace qvtest
