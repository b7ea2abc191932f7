// SPDX-License-Identifier: GPL-3.0-or-later
// YMODEM send of 1 MiB at 115200 8N1 into lrzsz's rb, over two ptys joined
// by a relay paced at the line rate: our session straight on the pty, our
// session through ser2net (rfc2217://), and lrzsz's own sb as the anchor,
// in the same run. Prints the seconds, the rate and our time over sb's.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/serial_device.h"
#include "tests/testkit/ser2net_server.h"
#include "tests/transfer/paced_relay.h"
#include "tests/transfer/transfer_ends.h"
#include "transfer/device_link.h"
#include "transfer/run.h"
#include "transfer/xmodem_send.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLineBytesPerSecond = 115200.0 / 10;  // 8N1: ten bits a byte
constexpr size_t kFileSize = 1u << 20;
const char* const kFileName = "payload.bin";

std::string Program(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/bin/"}) {
    if (access((folder + name).c_str(), X_OK) == 0) return folder + name;
  }
  return "";
}

// Starts `argv` in `folder` with `cable` as its standard input and output;
// it dies with this process.
pid_t StartOnCable(const std::vector<std::string>& argv, int cable, const std::string& folder) {
  const std::string path = Program(argv[0]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || chdir(folder.c_str()) != 0) _exit(127);
  if (dup2(cable, STDIN_FILENO) < 0 || dup2(cable, STDOUT_FILENO) < 0 ||
      dup2(null, STDERR_FILENO) < 0) {
    _exit(127);
  }
  execv(path.c_str(), args.data());
  _exit(127);
}

// The program's exit code; 128 + the signal that ended it.
int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

std::string MakeFolder() {
  char pattern[] = "/tmp/qv-ymodem-bench-XXXXXX";
  return mkdtemp(pattern) != nullptr ? pattern : "";
}

std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Figure {
  std::string name;
  double seconds = 0;
  bool whole = false;  // rb ended well with the file byte for byte
  std::string note;
};

// How a sender went: when rb started, rb, and a note when it failed.
struct SendResult {
  Clock::time_point start;
  pid_t rb;
  std::string note;
};

// rb on end 1 of a fresh cable; `send` drives end 0 and returns a note
// (empty when it went well). Timed from rb's start to the end of both.
template <typename Send>
Figure Measure(const std::string& name, const std::string& payload,
               qvtest::PacedRelay::End senderEnd, Send send) {
  Figure figure{name, 0, false, ""};
  qvtest::PacedRelay relay(kLineBytesPerSecond, senderEnd, qvtest::PacedRelay::End::kSocket);
  const std::string folder = MakeFolder();
  if (!relay.Ok() || folder.empty()) {
    figure.note = "no pty pair or folder";
    return figure;
  }
  const auto result = send(relay, [&] {
    const Clock::time_point start = Clock::now();
    const pid_t rb = StartOnCable({"rb", "-b", "-q"}, relay.ProgramFd(1), folder);
    return std::make_pair(start, rb);
  });
  const int rbExit = WaitFor(result.rb);
  figure.seconds = std::chrono::duration<double>(Clock::now() - result.start).count();
  const auto got = FileBytes(folder + "/" + kFileName);
  figure.whole = rbExit == 0 && result.note.empty() && got && *got == payload;
  figure.note =
      result.note.empty() && rbExit != 0 ? "rb exit " + std::to_string(rbExit) : result.note;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return figure;
}

// Our session on `path` (the cable's end 0, or ser2net's address for it).
template <typename StartRb>
SendResult SendOurs(const std::string& path, const std::string& payload, StartRb startRb) {
  platform::SerialDevice device;
  if (!device.Open(path) ||
      !device.ApplyLineSettings({115200, 8, platform::SerialParity::kNone, 1})) {
    const auto [start, rb] = startRb();
    kill(rb, SIGKILL);
    return {start, rb, "cannot open " + path};
  }
  transfer::DeviceLink link(device, path);
  transfer::XmodemSendOptions options;
  options.batch = true;
  options.longBlocks = true;
  transfer::XmodemSender sender(qvtest::Sources({{kFileName, payload}}), options);
  const auto [start, rb] = startRb();
  const transfer::RunResult run = transfer::Run(sender, link);
  return {start, rb, run.outcome == transfer::Outcome::kDone ? "" : run.text};
}

void Print(const Figure& figure, double anchorSeconds) {
  std::printf("%-34s %8.2f s %9.0f B/s", figure.name.c_str(), figure.seconds,
              kFileSize / figure.seconds);
  if (anchorSeconds > 0) std::printf("   x %.3f of sb", figure.seconds / anchorSeconds);
  std::printf("   %s%s\n", figure.whole ? "whole" : "FAILED ", figure.note.c_str());
}

}  // namespace

int main() {
  if (Program("sb").empty() || Program("rb").empty()) {
    std::fprintf(stderr, "ymodem_bench: lrzsz (sb, rb) is not installed\n");
    return 1;
  }
  const std::string payload = qvtest::TransferBytes(kFileSize, 1);
  const std::string sbFolder = MakeFolder();
  {
    std::ofstream file(sbFolder + "/" + kFileName, std::ios::binary);
    file.write(payload.data(), static_cast<std::streamsize>(payload.size()));
  }
  std::printf(
      "YMODEM (1K blocks, CRC) send of %zu bytes into rb, 115200 8N1 paced (%.0f B/s "
      "each way; the line's ceiling for 1029-byte blocks is %.0f B/s)\n",
      kFileSize, kLineBytesPerSecond, kLineBytesPerSecond * 1024 / 1029);

  const Figure sb = Measure(
      "sb into rb (lrzsz, the anchor)", payload, qvtest::PacedRelay::End::kSocket,
      [&](qvtest::PacedRelay& relay, auto startRb) {
        // sb starts first and settles, so rb's first request is not lost to
        // its start-up (the same holds for our session, already waiting).
        const pid_t sender = StartOnCable({"sb", "-q", kFileName}, relay.ProgramFd(0), sbFolder);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto [start, rb] = startRb();
        const int exit = WaitFor(sender);
        return SendResult{start, rb, exit == 0 ? "" : "sb exit " + std::to_string(exit)};
      });
  Print(sb, 0);

  const Figure direct = Measure("ours into rb, pty", payload, qvtest::PacedRelay::End::kTerminal,
                                [&](qvtest::PacedRelay& relay, auto startRb) {
                                  return SendOurs(relay.SlavePath(0), payload, startRb);
                                });
  Print(direct, sb.seconds);

  if (qvtest::Ser2NetServer::ProgramPath().empty()) {
    std::printf("ours into rb, ser2net: not measured (ser2net is not installed)\n");
  } else {
    const Figure remote =
        Measure("ours into rb, ser2net rfc2217://", payload, qvtest::PacedRelay::End::kTerminal,
                [&](qvtest::PacedRelay& relay, auto startRb) {
                  qvtest::Ser2NetServer server(relay.SlavePath(0));
                  if (!server.Start()) {
                    const auto [start, rb] = startRb();
                    kill(rb, SIGKILL);
                    return SendResult{start, rb, "ser2net did not start: " + server.Log()};
                  }
                  return SendOurs(server.Rfc2217Url(), payload, startRb);
                });
    Print(remote, sb.seconds);
  }
  std::error_code ignored;
  std::filesystem::remove_all(sbFolder, ignored);
  return 0;
}
