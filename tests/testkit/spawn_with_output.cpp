// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/spawn_with_output.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace qvtest {

namespace {

// In the child: only system calls, as a fork of a threaded process allows.
[[noreturn]] void ExecChild(char* const argv[], char* const envp[], const char* outPath,
                            const char* errPath, pid_t parent, int reportFd) {
  int error = 0;
  // posix_spawn cannot ask for this: the child ends with its parent thread.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) error = errno;
  // The parent may have died before the line above took effect.
  if (error == 0 && getppid() != parent) _exit(127);
  const int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (error == 0 && (out < 0 || err < 0)) error = errno;
  if (error == 0 && (dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)) error = errno;
  if (error == 0) {
    // Every other descriptor closes at exec, the report pipe with them.
    syscall(SYS_close_range, STDERR_FILENO + 1, UINT_MAX, CLOSE_RANGE_CLOEXEC);
    execve(argv[0], argv, envp);
    error = errno;
  }
  (void)!write(reportFd, &error, sizeof error);
  _exit(127);
}

}  // namespace

pid_t SpawnWithOutput(char* const argv[], char* const envp[], const std::string& outPath,
                      const std::string& errPath) {
  // The child writes why it could not start into this pipe; an exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecChild(argv, envp, outPath.c_str(), errPath.c_str(), parent, report[1]);
  close(report[1]);
  int error = 0;
  ssize_t got = -1;
  do {
    got = pid > 0 ? read(report[0], &error, sizeof error) : 0;
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (pid < 0) return -1;
  if (got > 0) {
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

}  // namespace qvtest
