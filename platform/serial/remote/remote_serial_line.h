// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial port on another machine as a SerialLine: a raw TCP stream, or
// Telnet with COM-PORT-OPTION (RFC 2217), whose data has IAC doubled and
// whose commands are answered here.
//
// Sending never waits while it holds the send lock: every send() is
// non-blocking and what a full socket leaves of a unit (a doubled IAC, a
// command) is owed and goes out first. So the reader, which answers the
// server's commands, never waits for the writer, whose Write may wait for
// the server up to its deadline.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/protocol/rfc2217.h"
#include "platform/serial/protocol/telnet_codec.h"
#include "platform/serial/protocol/telnet_outbox.h"
#include "platform/serial/serial_line.h"

namespace platform {

class RemoteSerialLine final : public SerialLine {
 public:
  // Opening (connecting, and for RFC 2217 the option and the line settings
  // agreed) gives up after this time.
  static constexpr int kOpenTimeoutMs = 2000;

  // Takes the line the watch for a returning server made ready for `url`
  // (remote_port_watch.h), or else connects (Connect).
  static std::unique_ptr<SerialLine> Open(const std::string& url, SerialOpenError* error);
  // Connects to `url` (or takes `connectedFd`, a connection made to it
  // already, in any case), and for RFC 2217 has the server agree to
  // COM-PORT-OPTION.
  static std::unique_ptr<RemoteSerialLine> Connect(const std::string& url, SerialOpenError* error,
                                                   int connectedFd = -1);

  ~RemoteSerialLine() override;
  RemoteSerialLine(const RemoteSerialLine&) = delete;
  RemoteSerialLine& operator=(const RemoteSerialLine&) = delete;

  int Fd() const override { return m_fd; }
  // RFC 2217: asks for the line and its flow control and waits for the
  // line's answers; a refusal names the first refused value, or says
  // ETIMEDOUT (a refused flow control is told to the line's events). The
  // line the server took last is not asked again. Raw TCP: the server's own
  // line stays (true).
  bool ApplyLineSettings(const SerialLineSettings& settings, SerialOpenError* refusal) override;
  // RFC 2217: SET-CONTROL requests, sent without waiting; an answer with
  // another value is told to the line's events. False for raw TCP.
  bool SetModemLines(ModemLines lines) override;
  bool SetBreak(bool on) override;
  bool HasLineControl() const override { return Telnet(); }
  // The line the server took last.
  std::optional<SerialLineSettings> LineInForce() override { return m_agreed; }
  // Asks the server to notify every modem-state change.
  void WatchLine(LineEvents* events) override;
  // Reads and drops what had arrived when it was called (commands in it are
  // still answered); what keeps arriving meanwhile stays for the reader.
  bool Purge() override;
  // The data among at most `maxBytes` read (0 when they were all commands).
  LineIo Read(std::uint8_t* buffer, int maxBytes) override;
  // Data bytes count as written once their whole encoding is sent or owed.
  LineIo Write(const std::uint8_t* data, int length, Clock::time_point deadline, int wakeFd,
               const std::atomic<int>* runFlag) override;
  short ExtraPollEvents() const override;
  void Writable() override;
  // The socket's pending error (a timeout, a reset).
  SystemError HangUpReason() const override;

 private:
  RemoteSerialLine(int fd, RemotePortUrl::Kind kind);

  bool Telnet() const { return m_kind == RemotePortUrl::Kind::kRfc2217; }
  SerialOpenError NegotiateComPortOption(Clock::time_point deadline);
  // Sends Telnet commands whole, after what is owed; never waits.
  void SendControl(const std::vector<std::uint8_t>& bytes);
  void SendComPortRequests(const std::vector<rfc2217::Request>& requests);
  // Takes an answer to a SET-CONTROL or a modem-state notice.
  void TakeNotice(const rfc2217::Request& notice);
  // recv() once: the raw bytes read, 0 when none waited, -1 gone or failed.
  LineIo ReceiveRaw(std::uint8_t* buffer, int maxBytes);
  // Acts on the commands the decoder has taken apart.
  void HandleEvents();
  // Reads and handles what arrives (and sends what is owed) until `done`
  // holds, the connection ends or the deadline passes; false unless `done`
  // held.
  template <typename Done>
  bool ReadUntil(Done done, Clock::time_point deadline, bool* closed);

  int m_fd;
  RemotePortUrl::Kind m_kind;
  mutable std::mutex m_sendMutex;  // guards m_outbox; held only for non-blocking sends
  telnet::Outbox m_outbox;
  telnet::Decoder m_decoder;
  telnet::OptionTable m_options;
  std::optional<rfc2217::LineNegotiation> m_line;  // while the line is being agreed
  std::optional<SerialLineSettings> m_agreed;      // the line the server took last
  std::mutex m_controlMutex;                       // guards m_controls
  rfc2217::ControlRequests m_controls;
  std::atomic<LineEvents*> m_events{nullptr};
};

}  // namespace platform
