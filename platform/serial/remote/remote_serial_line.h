#pragma once
// The connection behind a serial port on another machine: a raw TCP stream,
// or Telnet with COM-PORT-OPTION (RFC 2217), whose data has IAC doubled and
// whose commands are answered here. SerialDevice hands its calls for a
// remote port to this class; the reader's and the writer's calls may run at
// the same time, the rest while neither runs.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/protocol/rfc2217.h"
#include "platform/serial/protocol/telnet_codec.h"
#include "platform/serial/serial_device.h"

namespace platform {

class RemoteSerialLine {
 public:
  // Opening (connecting, and for RFC 2217 the option and the line settings
  // agreed) gives up after this time: the window waits for it.
  static constexpr int kOpenTimeoutMs = 2000;

  RemoteSerialLine() = default;
  ~RemoteSerialLine();
  RemoteSerialLine(const RemoteSerialLine&) = delete;
  RemoteSerialLine& operator=(const RemoteSerialLine&) = delete;

  // Connects to `url` (or takes `connectedFd`, a connection made to it
  // already, in any case), and for RFC 2217 has the server agree to
  // COM-PORT-OPTION.
  SerialOpenError Open(const std::string& url, int connectedFd = -1);
  void Close();
  int Fd() const { return m_fd; }

  // RFC 2217: asks for the line and no flow control and waits for the
  // answers; kLineSettings with the first refused value, or with ETIMEDOUT.
  // Raw TCP: nothing to do.
  SerialOpenError ApplyLineSettings(const SerialLineSettings& settings);
  // RFC 2217: asks the server to lower DTR and RTS; false for raw TCP.
  bool LowerModemLines();
  // Reads and drops what has arrived (commands in it are still answered).
  void DiscardReceived();

  // Reads at most `maxBytes` from the connection without blocking and
  // returns the data among them (0 when they were all Telnet commands), or
  // -1 with *gone set when the server closed or the connection broke.
  int Read(std::uint8_t* buffer, int maxBytes, bool* gone);
  // Writes `length` data bytes before the deadline (see WriteBefore);
  // returns how many of them went out whole.
  int Write(const std::uint8_t* data, int length, std::chrono::steady_clock::time_point deadline,
            int wakeFd, const std::atomic<int>* runFlag, bool* gone);

 private:
  bool Telnet() const { return m_kind == RemotePortUrl::Kind::kRfc2217; }
  // Sends Telnet commands between data writes, within a second.
  bool SendControl(const std::vector<std::uint8_t>& bytes);
  void SendComPortRequests(const std::vector<rfc2217::Request>& requests);
  // Acts on the commands the decoder has taken apart.
  void HandleEvents();
  // Reads and handles what arrives until `done` holds, the connection ends
  // or the deadline passes; false unless `done` held.
  template <typename Done>
  bool ReadUntil(Done done, std::chrono::steady_clock::time_point deadline, bool* closed);

  int m_fd = -1;
  RemotePortUrl::Kind m_kind = RemotePortUrl::Kind::kRawTcp;
  std::mutex m_sendMutex;  // one writer at a time: data and answers never interleave
  telnet::Decoder m_decoder;
  telnet::OptionTable m_options{
      {telnet::kOptionBinary, telnet::kOptionSuppressGoAhead, rfc2217::kOption},
      {telnet::kOptionBinary, telnet::kOptionSuppressGoAhead}};
  std::optional<rfc2217::LineNegotiation> m_line;  // while the line is being agreed
  std::optional<SerialLineSettings> m_agreed;      // the line the server took last
};

}  // namespace platform
