// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lend_command.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/lend_bus.h"
#include "app/lend_rules.h"
#include "platform/system_error.h"

extern char** environ;

namespace app {

namespace {

// A release only closes a port; opening one again may wait for a serial
// server's connection, which has a time limit of its own.
constexpr int kReleaseAnswerMs = 3000;
constexpr int kReclaimAnswerMs = 15000;

void Say(const std::string& line) {
  std::fprintf(stderr, "quilvane: %s\n", line.c_str());
}

struct Instance {
  QString service;
  std::string pid;        // as its name has it
  bool answered = false;  // to the release
};

std::string Who(const Instance& instance) {
  return "Quilvane (PID " + instance.pid + ")";
}

std::vector<Instance> RunningInstances(const QDBusConnection& bus) {
  std::vector<Instance> found;
  const QString prefix = QString::fromLatin1(kLendServicePrefix);
  for (const QString& name : bus.interface()->registeredServiceNames().value()) {
    if (name.startsWith(prefix)) {
      found.push_back({name, name.mid(prefix.size()).toStdString()});
    }
  }
  return found;
}

// Calls `method` with the port; the answer, or the error message of a call
// that failed or was not answered within `answerMs`.
QDBusMessage Ask(QDBusConnection& bus, const Instance& instance, const char* method,
                 const std::string& port, int answerMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      instance.service, QString::fromLatin1(kLendObjectPath), QString::fromLatin1(kLendInterface),
      QString::fromLatin1(method));
  call << QString::fromStdString(port);
  return bus.call(call, QDBus::Block, answerMs);
}

bool AnsweredTrue(const QDBusMessage& answer) {
  return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
         answer.arguments().first().toBool();
}

// The instances asked to release the port that may hold it lent now: those
// that said so, and those that did not answer in time (their answer may
// still come; a reclaim of a port not lent does nothing).
std::vector<Instance> ReleaseEverywhere(QDBusConnection& bus, const std::string& port) {
  std::vector<Instance> asked;
  bool released = false;
  for (Instance& instance : RunningInstances(bus)) {
    const QDBusMessage answer = Ask(bus, instance, "Release", port, kReleaseAnswerMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
      if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
        Say(Who(instance) + " did not answer within " + std::to_string(kReleaseAnswerMs / 1000) +
            " s; skipped");
        asked.push_back(instance);
      } else {
        Say(Who(instance) + " could not be asked: " + answer.errorMessage().toStdString());
      }
      continue;
    }
    if (AnsweredTrue(answer)) {
      instance.answered = true;
      Say(port + " released by " + Who(instance));
      asked.push_back(instance);
      released = true;
    }
  }
  if (!released) Say("no running Quilvane holds " + port);
  return asked;
}

void ReclaimEverywhere(QDBusConnection& bus, const std::vector<Instance>& lenders,
                       const std::string& port) {
  for (const Instance& instance : lenders) {
    const QDBusMessage answer = Ask(bus, instance, "Reclaim", port,
                                    instance.answered ? kReclaimAnswerMs : kReleaseAnswerMs);
    if (AnsweredTrue(answer)) {
      Say(port + " reopened by " + Who(instance));
    } else if (!instance.answered) {
      continue;  // skipped before, and it did not take the port late
    } else if (answer.type() == QDBusMessage::ErrorMessage) {
      Say(Who(instance) + " could not be asked to reopen " + port + ": " +
          answer.errorMessage().toStdString());
    } else {
      Say(Who(instance) + " did not reopen " + port +
          " (opened there meanwhile, or it cannot be opened now)");
    }
  }
}

// The child, while it runs: a terminal's Ctrl+C or Ctrl+\ reaches it (the
// whole foreground group gets them) and not us, so that the port is taken
// back after it; SIGTERM and SIGHUP sent to us are passed on to it.
volatile sig_atomic_t g_child = 0;

void PassOn(int signal) {
  if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
}

class ChildSignals {
 public:
  ChildSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &m_int);
    sigaction(SIGQUIT, &ignore, &m_quit);
    struct sigaction pass {};
    pass.sa_handler = &PassOn;
    sigaction(SIGTERM, &pass, &m_term);
    sigaction(SIGHUP, &pass, &m_hup);
  }
  ~ChildSignals() {
    sigaction(SIGINT, &m_int, nullptr);
    sigaction(SIGQUIT, &m_quit, nullptr);
    sigaction(SIGTERM, &m_term, nullptr);
    sigaction(SIGHUP, &m_hup, nullptr);
  }
  ChildSignals(const ChildSignals&) = delete;
  ChildSignals& operator=(const ChildSignals&) = delete;

 private:
  struct sigaction m_int {};
  struct sigaction m_quit {};
  struct sigaction m_term {};
  struct sigaction m_hup {};
};

// Runs the command as execvp would (the PATH searched, no shell, arguments
// as given) on this process's standard input, output and error; its status.
int RunCommand(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const ChildSignals childSignals;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  const int failure = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failure != 0) {
    Say("cannot run " + command[0] + ": " + platform::ErrnoText(failure));
    return failure == ENOENT ? 127 : 126;
  }
  g_child = child;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      status = 0;
      break;
    }
  }
  g_child = 0;
  const int exitStatus = ExitStatusOfChild(status);
  if (WIFSIGNALED(status)) {
    Say(command[0] + " was ended by signal " + std::to_string(WTERMSIG(status)) + "; status " +
        std::to_string(exitStatus));
  } else {
    Say(command[0] + " exited with status " + std::to_string(exitStatus));
  }
  return exitStatus;
}

}  // namespace

int RunLend(int argc, char* argv[]) {
  const LendArguments lend = ParseLendArguments(argc, argv);
  if (!lend.fault.empty()) {
    Say(lend.fault);
    std::fputs(LendUsageText().c_str(), stderr);
    return 2;
  }
  // The bus connection wants an application object; no window is made.
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  std::vector<Instance> lenders;
  if (bus.isConnected()) {
    lenders = ReleaseEverywhere(bus, lend.port);
  } else {
    Say("no session bus (" + bus.lastError().message().toStdString() +
        "); running the command without lending " + lend.port);
  }
  Say("running " + lend.command[0]);
  const int status = RunCommand(lend.command);
  if (bus.isConnected()) ReclaimEverywhere(bus, lenders, lend.port);
  return status;
}

}  // namespace app
