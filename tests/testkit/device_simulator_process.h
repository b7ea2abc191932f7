// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device simulator (tools/device_simulator, program qv_devsim) run as a
// child process: tests map a COM name to the device path it prints.
#include <sys/types.h>

#include <string>

namespace qvtest {

class DeviceSimulatorProcess {
 public:
  // Starts `program` in `mode` ("echo", "talker", "dgus") and waits up to 5 s
  // for the device path it prints; Running() tells whether that worked.
  DeviceSimulatorProcess(const std::string& program, const std::string& mode);
  ~DeviceSimulatorProcess();  // stops it with SIGTERM if it still runs
  DeviceSimulatorProcess(const DeviceSimulatorProcess&) = delete;
  DeviceSimulatorProcess& operator=(const DeviceSimulatorProcess&) = delete;

  bool Running() const { return m_pid > 0 && !m_slavePath.empty(); }
  pid_t Pid() const { return m_pid; }
  const std::string& SlavePath() const { return m_slavePath; }

  // Waits up to `timeoutMs` for it to end by itself; the wait status, or -1
  // when it still runs.
  int Wait(int timeoutMs);
  // Sends `signal` and waits up to `timeoutMs` for the exit; the wait status,
  // or -1 when it did not end in time (it is then killed).
  int Stop(int signal, int timeoutMs = 5000);

 private:
  pid_t m_pid = -1;
  std::string m_slavePath;
};

// waitpid for `pid` for at most `timeoutMs`; the wait status, or -1 on
// time-out or when `pid` is no child of this process.
int WaitForExit(pid_t pid, int timeoutMs);

}  // namespace qvtest
