// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a flasher, the command of the lend tests:
//   qv_exclusive_writer DEVICE TEXT STATUS OPEN_AFTER EXIT_AFTER
// waits for the file OPEN_AFTER to exist, opens DEVICE as our tty backend
// does (flock, then TIOCEXCL), sets it to 9600 baud raw as a flasher sets its
// own rate, writes TEXT to it and says so on standard output; then waits for
// the file EXIT_AFTER and exits with STATUS, or ends by signal -STATUS when
// STATUS is negative. "-" for DEVICE leaves the device alone, "-" for a file
// waits for nothing. A device it cannot have exclusively exits 90.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

void AwaitFile(const std::string& path) {
  if (path == "-") return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (access(path.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int Fail(const char* step, const std::string& device) {
  std::fprintf(stderr, "qv_exclusive_writer: %s: %s: %s\n", device.c_str(), step,
               std::strerror(errno));
  return 90;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fputs("usage: qv_exclusive_writer DEVICE TEXT STATUS OPEN_AFTER EXIT_AFTER\n", stderr);
    return 2;
  }
  const std::string device = argv[1];
  const std::string text = argv[2];
  const int status = std::atoi(argv[3]);
  AwaitFile(argv[4]);
  if (device != "-") {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return Fail("open", device);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return Fail("flock", device);
    if (ioctl(fd, TIOCEXCL) != 0) return Fail("TIOCEXCL", device);
    termios line{};
    if (tcgetattr(fd, &line) != 0) return Fail("tcgetattr", device);
    cfmakeraw(&line);
    cfsetspeed(&line, B9600);
    if (tcsetattr(fd, TCSANOW, &line) != 0) return Fail("tcsetattr", device);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      return Fail("write", device);
    }
    tcdrain(fd);
    std::printf("wrote %zu bytes to %s\n", text.size(), device.c_str());
    std::fflush(stdout);
    AwaitFile(argv[5]);
    ioctl(fd, TIOCNXCL);
    close(fd);
  } else {
    AwaitFile(argv[5]);
  }
  if (status < 0) {
    signal(-status, SIG_DFL);
    raise(-status);
  }
  return status;
}
