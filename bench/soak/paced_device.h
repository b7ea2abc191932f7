// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device side of the soak: a thread on the master of a pseudo-terminal
// that, while a stream runs, writes a fixed line pattern paced at a line
// rate, and always reads what the window sends.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace soak {

// One line of the stream: 60 bytes (ASCII, GBK characters, the bytes 0x00,
// 0x80 and 0xFF) and CR LF.
std::string_view StreamLine();
// Byte `index` of a stream that starts at the start of a line.
inline char StreamByte(uint64_t index) {
  return StreamLine()[index % StreamLine().size()];
}

class PacedDevice {
 public:
  // `masterFd` stays the caller's; it must be non-blocking.
  PacedDevice(int masterFd, double bytesPerSecond);
  ~PacedDevice();
  PacedDevice(const PacedDevice&) = delete;
  PacedDevice& operator=(const PacedDevice&) = delete;

  // Starts a stream from the start of a line.
  void StartStream();
  // Stops it; no byte is written after this returns. The bytes it wrote.
  uint64_t StopStream();
  // Bytes read from the window since the last call.
  std::string TakeReceived();
  size_t ReceivedCount();

 private:
  void Run();
  void WriteDue(double seconds);  // with m_mutex held

  const int m_fd;
  const double m_bytesPerSecond;
  std::mutex m_mutex;  // guards what follows
  bool m_streaming = false;
  bool m_stopping = false;
  uint64_t m_written = 0;
  double m_credit = 0;  // bytes the pace allows now
  std::string m_received;
  std::thread m_thread;  // last: starts after the members it uses
};

}  // namespace soak
