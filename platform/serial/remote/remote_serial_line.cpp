// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/remote/remote_serial_line.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/serial/descriptor_write.h"
#include "platform/serial/remote/remote_connect.h"
#include "platform/serial/remote/remote_port_watch.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(int ms) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

// A non-blocking send(): what it took, 0 when the socket is full, -1 with
// `*err` set on a failure.
telnet::Outbox::Sink SocketSink(int fd, int* err) {
  // The sink keeps the pointer `err`, so the caller's variable must outlive it. MSG_NOSIGNAL turns
  // a send to a closed connection into EPIPE; without it SIGPIPE would by default end the program.
  return [fd, err](const std::uint8_t* bytes, std::size_t size) -> long {
    ssize_t n;
    do {
      n = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return static_cast<long>(n);
    // A full socket is no failure: 0 lets Write wait for room and try again with the same bytes.
    if (errno == EAGAIN) return 0;
    *err = errno;
    return -1;
  };
}

// A connection that failed cannot be used again whatever the errno.
LineIo SocketFailure(const char* step, int err) {
  return {-1, true, {step, err}};
}

}  // namespace

// Takes over `fd`, which the destructor closes. The socket has to be connected already; nothing is
// sent until NegotiateComPortOption or a later request.
RemoteSerialLine::RemoteSerialLine(int fd, RemotePortUrl::Kind kind)
    : m_fd(fd),
      m_kind(kind),
      m_outbox(kind == RemotePortUrl::Kind::kRfc2217),
      m_options({telnet::kOptionBinary, telnet::kOptionSuppressGoAhead, rfc2217::kOption},
                {telnet::kOptionBinary, telnet::kOptionSuppressGoAhead}) {}

RemoteSerialLine::~RemoteSerialLine() {
  close(m_fd);
}

std::unique_ptr<SerialLine> RemoteSerialLine::Open(const std::string& url, SerialOpenError* error) {
  // A ready line has been through Connect and ApplyLineSettings on the watch's thread, so nothing
  // is negotiated here and `error` stays as it came. Taking it removes it from the map: a second
  // opening of the same address connects anew.
  if (std::unique_ptr<RemoteSerialLine> ready = TakeReturnedLine(url)) return ready;
  return Connect(url, error);
}

// The caller passes `error` in without a failure: for raw TCP nothing here writes it after a
// successful connect, and a failure left from before would be taken for this opening's.
std::unique_ptr<RemoteSerialLine> RemoteSerialLine::Connect(const std::string& url,
                                                            SerialOpenError* error,
                                                            int connectedFd) {
  const std::optional<RemotePortUrl> parsed = ParseRemotePortUrl(url);
  if (!parsed) {
    // No line owns the descriptor yet, so this return has to close it itself.
    if (connectedFd >= 0) close(connectedFd);
    *error = {SerialOpenStep::kResolve, 0, "not a valid address", {}};
    return nullptr;
  }
  // Taken before connecting, so that both steps share one limit: when connecting took 1500 of the
  // 2000 ms, the option has 500 ms left.
  const Clock::time_point deadline = After(kOpenTimeoutMs);
  int fd = connectedFd;
  if (fd < 0) {
    const RemoteConnection connection = ConnectRemote(*parsed, kOpenTimeoutMs);
    if (connection.fd < 0) {
      *error = connection.error;
      return nullptr;
    }
    fd = connection.fd;
  }
  // From here the line owns the socket, and a failed negotiation closes it through the destructor.
  std::unique_ptr<RemoteSerialLine> line(new RemoteSerialLine(fd, parsed->kind));
  if (line->Telnet()) *error = line->NegotiateComPortOption(deadline);
  if (error->Failed()) return nullptr;
  return line;
}

// Sends the three requests as one command block, then reads until the server has accepted or
// refused COM-PORT-OPTION. The answers about binary mode are not waited for; HandleEvents takes
// them whenever they come.
SerialOpenError RemoteSerialLine::NegotiateComPortOption(Clock::time_point deadline) {
  // Binary both ways, so that every byte value passes; COM-PORT-OPTION is
  // what makes the far end a serial port.
  std::vector<std::uint8_t> requests;
  m_options.RequestOurs(telnet::kOptionBinary, requests);
  m_options.RequestTheirs(telnet::kOptionBinary, requests);
  m_options.RequestOurs(rfc2217::kOption, requests);
  SendControl(requests);
  bool closed = false;
  const bool agreed = ReadUntil(
      [this] {
        return m_options.OursOn(rfc2217::kOption) || m_options.OursRefused(rfc2217::kOption);
      },
      deadline, &closed);
  // Asked before `agreed`, which is false for a closed connection too and would report it as a
  // timeout.
  if (closed) return {SerialOpenStep::kNegotiate, 0, "connection closed by the server", {}};
  if (!agreed) return {SerialOpenStep::kNegotiate, ETIMEDOUT, "", {}};
  if (!m_options.OursOn(rfc2217::kOption)) {
    return {SerialOpenStep::kNegotiate, 0, "the server refuses COM-PORT-OPTION", {}};
  }
  return {};
}

// `done` looks at state that Read changes through HandleEvents (m_options, m_line), so it is asked
// again after each round. When it holds at the start, nothing is polled or read.
template <typename Done>
bool RemoteSerialLine::ReadUntil(Done done, Clock::time_point deadline, bool* closed) {
  std::uint8_t buffer[512];
  while (!done()) {
    // Rounded up: with 0.4 ms left, poll waits 1 ms, where rounding down would give 0 and end the
    // wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{m_fd, static_cast<short>(POLLIN | ExtraPollEvents()), 0};
    const int ready = PollRetrying(&fd, 1, static_cast<int>(left));
    if (ready < 0) return false;
    if (ready == 0) continue;
    if (fd.revents & POLLOUT) Writable();
    // A hang-up without POLLIN is read as well, so that recv() reports the end; skipping it would
    // have poll() return at once, over and over, until the deadline.
    if (!(fd.revents & (POLLIN | kHangUpEvents))) continue;
    // Data before the line is agreed is dropped, as a purge at opening would.
    const LineIo got = Read(buffer, sizeof buffer);
    // Acknowledged at once: a server that sends its answers in several
    // small segments (ser2net does) holds each back until the one before
    // is acknowledged, and a delayed acknowledgement costs 40 ms.
    const int on = 1;
    // Set again after every read, because the kernel does not keep this option on permanently.
    setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    if (got.count < 0) {
      *closed = got.gone;
      return done();
    }
  }
  return true;
}

// Returns true with nothing sent for raw TCP or for the settings agreed last. Otherwise it sends
// all requests, then reads until m_line has every answer or a first refusal. `refusal` has to come
// in without a failure, as it decides the result.
bool RemoteSerialLine::ApplyLineSettings(const SerialLineSettings& settings,
                                         SerialOpenError* refusal) {
  // A line the watch for a returning server opened comes agreed already.
  if (!Telnet() || m_agreed == settings) return true;
  const Clock::time_point deadline = After(kOpenTimeoutMs);
  // m_line exists only during this call; HandleEvents feeds it the server's answers while it does.
  m_line.emplace(settings);
  std::vector<rfc2217::Request> requests = m_line->Requests();
  // Added to the copy, not to m_line, so Done() does not depend on the flow control's answers.
  // Those reach TakeNotice.
  for (const rfc2217::Request& flow : rfc2217::FlowControlRequests(settings.flowControl)) {
    requests.push_back(flow);
  }
  SendComPortRequests(requests);
  bool closed = false;
  const bool answered = ReadUntil(
      [this] { return m_line->Done() || m_line->Refusal().setting != SerialSetting::kNone; },
      deadline, &closed);
  // Copied out before the reset destroys the negotiation it comes from.
  const SerialSettingRefusal refused = m_line->Refusal();
  m_line.reset();
  if (refused.setting != SerialSetting::kNone) {
    *refusal = {SerialOpenStep::kLineSettings, 0, "", refused};
  } else if (closed) {
    *refusal = {SerialOpenStep::kLineSettings, 0, "connection closed by the server", {}};
  } else if (!answered) {
    *refusal = {SerialOpenStep::kLineSettings, ETIMEDOUT, "", {}};
  }
  if (refusal->Failed()) return false;
  // Recorded only after full agreement, so settings that were refused are asked for again next
  // time.
  m_agreed = settings;
  return true;
}

// True means the requests were handed on for sending, not that the server took them; its answers
// arrive later, in TakeNotice.
bool RemoteSerialLine::SetModemLines(ModemLines lines) {
  if (!Telnet()) return false;
  SendComPortRequests(rfc2217::ModemLineRequests(lines));
  return true;
}

bool RemoteSerialLine::SetBreak(bool on) {
  if (!Telnet()) return false;
  SendComPortRequests(
      {{rfc2217::kSetControl, on ? rfc2217::kControlBreakOn : rfc2217::kControlBreakOff}});
  return true;
}

void RemoteSerialLine::WatchLine(LineEvents* events) {
  // Stored before the request goes out, so the first notice it brings already finds its receiver.
  m_events = events;
  if (Telnet()) SendComPortRequests({{rfc2217::kSetModemStateMask, rfc2217::kAllModemStates}});
}

void RemoteSerialLine::TakeNotice(const rfc2217::Request& notice) {
  // Loaded once, so that the null check and the call use the same pointer even if WatchLine
  // changes it meanwhile.
  LineEvents* const events = m_events;
  if (notice.command == rfc2217::kNotifyModemState) {
    if (events)
      events->ModemStatusChanged(rfc2217::ModemStatusOf(static_cast<std::uint8_t>(notice.value)));
    return;
  }
  // Answers to the other settings matter only to m_line, which HandleEvents has served already.
  if (notice.command != rfc2217::kSetControl) return;
  std::optional<std::string> refused;
  {
    // Held for the look-up only. The events are called after it is released, so a handler may send
    // a new control request, which takes this mutex again. The answer is matched even without a
    // receiver, to keep m_controls in step with what was asked.
    const std::lock_guard<std::mutex> lock(m_controlMutex);
    refused = m_controls.Answered(static_cast<std::uint8_t>(notice.value));
  }
  if (refused && events) events->ControlRefused(*refused);
}

bool RemoteSerialLine::Purge() {
  // Only what is there now: a server that keeps sending must not keep the
  // caller (the window, at opening and closing) reading.
  int queued = 0;
  if (ioctl(m_fd, FIONREAD, &queued) != 0) return false;
  std::uint8_t buffer[4096];
  while (queued > 0) {
    // With 10000 bytes queued this asks for 4096, 4096 and 1808. The last, smaller limit is what
    // leaves later arrivals to the reader.
    const LineIo got = ReceiveRaw(buffer, std::min<int>(queued, sizeof buffer));
    if (got.count <= 0) break;  // a failure: the reader sees the end again
    queued -= got.count;
    if (Telnet()) {
      // Dropped bytes still pass through the decoder: a command may begin in them and end in the
      // next read, and the server's commands need their answers.
      m_decoder.Decode(buffer, got.count);
      HandleEvents();
    }
  }
  return true;
}

// `maxBytes` must be above 0: recv() with a size of 0 returns 0, which is taken below for the
// server closing the connection.
LineIo RemoteSerialLine::ReceiveRaw(std::uint8_t* buffer, int maxBytes) {
  ssize_t got;
  do {
    got = recv(m_fd, buffer, static_cast<size_t>(maxBytes), MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got > 0) return {static_cast<int>(got), false, {}};
  if (got == 0) return {-1, true, {"recv (connection closed)", 0}};
  if (errno == EAGAIN) return {};
  return SocketFailure("recv", errno);
}

LineIo RemoteSerialLine::Read(std::uint8_t* buffer, int maxBytes) {
  LineIo got = ReceiveRaw(buffer, maxBytes);
  if (got.count <= 0 || !Telnet()) return got;
  // Decoded in place, so the count can shrink, even to 0 when only commands came. A 0 therefore
  // does not mean the end; that is -1 with `gone` set.
  got.count = m_decoder.Decode(buffer, got.count);
  HandleEvents();
  return got;
}

LineIo RemoteSerialLine::Write(const std::uint8_t* data, int length, Clock::time_point deadline,
                               int wakeFd, const std::atomic<int>* runFlag) {
  LineIo result;
  int err = 0;
  const telnet::Outbox::Sink sink = SocketSink(m_fd, &err);
  while (result.count < length) {
    int sent;
    {
      // Locked for one attempt at a time, so commands can go out between two parts of a long
      // write.
      const std::lock_guard<std::mutex> lock(m_sendMutex);
      sent = m_outbox.SendData(data + result.count, length - result.count, sink);
    }
    if (sent < 0) {
      const LineIo failure = SocketFailure("send", err);
      // Keeps the count of bytes taken before the failure: if 300 of 1000 went, the caller gets
      // 300 together with the error, not -1.
      return {result.count, failure.gone, failure.failure};
    }
    result.count += sent;
    // Without this a finished write would still wait for the socket to have room.
    if (result.count == length) break;
    // The lock is not held while waiting: the reader's answers go on.
    const WritableWait wait = WaitWritable(m_fd, deadline, wakeFd, runFlag);
    if (wait == WritableWait::kGone) {
      result.gone = true;
      result.failure = {"send (hang-up)", 0};
    }
    // After the deadline, a wake-up or a hang-up the partial count is returned as it stands.
    if (wait != WritableWait::kWritable) break;
  }
  return result;
}

// POLLOUT is asked for only while something is owed. An idle socket is nearly always writable, and
// poll() would return at once each time.
short RemoteSerialLine::ExtraPollEvents() const {
  const std::lock_guard<std::mutex> lock(m_sendMutex);
  return m_outbox.Owes() ? POLLOUT : 0;
}

void RemoteSerialLine::Writable() {
  int err = 0;
  const std::lock_guard<std::mutex> lock(m_sendMutex);
  // A failure shows again to the next read or write.
  m_outbox.Flush(SocketSink(m_fd, &err));
}

SystemError RemoteSerialLine::HangUpReason() const {
  int err = 0;
  socklen_t size = sizeof err;
  // Reading SO_ERROR also clears it, so a second call finds no reason; the caller has to keep the
  // first.
  if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0 || err == 0) return {};
  return {"connection", err};
}

void RemoteSerialLine::SendControl(const std::vector<std::uint8_t>& bytes) {
  int err = 0;
  const std::lock_guard<std::mutex> lock(m_sendMutex);
  // A failure shows again to the next read or write.
  m_outbox.SendCommand(bytes, SocketSink(m_fd, &err));
}

void RemoteSerialLine::SendComPortRequests(const std::vector<rfc2217::Request>& requests) {
  // One write for all: a segment each would wait on the server's delayed
  // acknowledgements.
  std::vector<std::uint8_t> bytes;
  for (const rfc2217::Request& request : requests) {
    telnet::AppendSubnegotiation(bytes, rfc2217::kOption, rfc2217::RequestPayload(request));
    if (request.command == rfc2217::kSetControl) {
      // Noted before the bytes are sent, since the reader's thread may handle the answer as soon
      // as they are out.
      const std::lock_guard<std::mutex> lock(m_controlMutex);
      m_controls.Asked(static_cast<std::uint8_t>(request.value));
    }
  }
  SendControl(bytes);
}

void RemoteSerialLine::HandleEvents() {
  std::vector<std::uint8_t> answers;
  for (const telnet::Event& event : m_decoder.TakeEvents()) {
    if (event.kind == telnet::Event::Kind::kOption) {
      m_options.Receive(event.verb, event.option, answers);
    } else if (event.option == rfc2217::kOption) {
      if (const auto answer = rfc2217::ParseAnswer(event.payload)) {
        // After the agreement m_line is empty, and a late answer goes to TakeNotice alone.
        if (m_line) m_line->Take(*answer);
        TakeNotice(*answer);
      }
    }
  }
  // All answers of one read leave in a single send, in the order of the commands they belong to.
  SendControl(answers);
}

}  // namespace platform
