// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/device_simulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace qvtest {

namespace {

constexpr int kStartTimeoutMs = 5000;

// The first line that comes through `fd` within `timeoutMs`, without its
// line break; "" when none does.
std::string ReadFirstLine(int fd, int timeoutMs) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) return "";
    if (c == '\n') return line;
    line += c;
  }
  return "";
}

}  // namespace

DeviceSimulatorProcess::DeviceSimulatorProcess(const std::string& program,
                                               const std::string& mode) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The test's own descriptors (ptys among them) stay with the test.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()),
                        nullptr};
  if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (m_pid > 0) m_slavePath = ReadFirstLine(out[0], kStartTimeoutMs);
  close(out[0]);
}

DeviceSimulatorProcess::~DeviceSimulatorProcess() {
  if (m_pid > 0) Stop(SIGTERM);
}

int DeviceSimulatorProcess::Wait(int timeoutMs) {
  if (m_pid <= 0) return -1;
  const int status = WaitForExit(m_pid, timeoutMs);
  if (status != -1) m_pid = -1;  // reaped: the pid is no longer ours
  return status;
}

int DeviceSimulatorProcess::Stop(int signal, int timeoutMs) {
  if (m_pid <= 0) return -1;
  kill(m_pid, signal);
  const int status = Wait(timeoutMs);
  if (status == -1) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  return status;
}

int WaitForExit(pid_t pid, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace qvtest
