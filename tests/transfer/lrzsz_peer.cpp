// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/transfer/lrzsz_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qvtest {

namespace {

// Runs an installed program as a child process whose standard input and output are the socket end
// of m_cable, inside a temporary folder that holds its files and its error log. Start needs a
// working cable and folder, and refuses while m_pid still names a child. Wait and Kill both reap
// the child and reset m_pid, which makes the object ready for another Start.
constexpr const char* kProgramFolders[] = {"/usr/bin/", "/bin/"};

}  // namespace

std::string LrzszPeer::ProgramPath(const std::string& program) {
  for (const char* folder : kProgramFolders) {
    const std::string path = folder + program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

LrzszPeer::LrzszPeer() {
  char pattern[] = "/tmp/qv-lrzsz-XXXXXX";
  if (mkdtemp(pattern) != nullptr) m_folder = pattern;
}

LrzszPeer::~LrzszPeer() {
  Kill();
  std::error_code ignored;
  if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}

bool LrzszPeer::PutFile(const std::string& name, const std::string& bytes) const {
  std::ofstream file(m_folder + "/" + name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::optional<std::string> LrzszPeer::FileBytes(const std::string& name) const {
  std::ifstream file(m_folder + "/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool LrzszPeer::Start(const std::vector<std::string>& argv) {
  if (!Ok() || m_pid > 0 || argv.empty()) return false;
  const std::string path = ProgramPath(argv[0]);
  if (path.empty()) return false;
  // Built before the fork, since the child must not allocate. The pointers borrow from the strings
  // in `argv`, and execv needs the closing null.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string errPath = m_folder + "/.stderr";
  const int cable = m_cable.ProgramFd(1);
  // Read before the fork: a child that finds another parent afterwards knows this one died before
  // the death signal was set.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only system calls here, as a fork of a threaded process allows.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || chdir(m_folder.c_str()) != 0) _exit(127);
    // dup2 clears close-on-exec on the copies, so these three survive execv while the cable's own
    // descriptors close.
    if (dup2(cable, STDIN_FILENO) < 0 || dup2(cable, STDOUT_FILENO) < 0 ||
        dup2(err, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execv(path.c_str(), args.data());
    _exit(127);
  }
  m_pid = pid;
  return pid > 0;
}

std::optional<int> LrzszPeer::Wait(std::chrono::milliseconds limit) {
  if (m_pid <= 0) return std::nullopt;
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the program runs. After a timeout m_pid stays set, so Wait
  // or Kill can still follow.
  const bool ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
  if (!ended) return std::nullopt;
  m_pid = -1;
  // An exit code of 128 comes back as 128, an end by SIGKILL (9) as -9.
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

void LrzszPeer::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  // Reaps the child, so no zombie stays behind; a later Wait returns nothing.
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

void LrzszPeer::Pause() {
  if (m_pid > 0) kill(m_pid, SIGSTOP);
}

void LrzszPeer::Resume() {
  if (m_pid > 0) kill(m_pid, SIGCONT);
}

std::string LrzszPeer::ErrorOutput() const {
  return FileBytes(".stderr").value_or("");
}

bool LrzszPeer::WriteAsProgram(const std::string& bytes) const {
  return write(m_cable.ProgramFd(1), bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

}  // namespace qvtest
