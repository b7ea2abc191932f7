#include "platform/serial/remote/remote_serial_line.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial/descriptor_write.h"
#include "platform/serial/remote/remote_connect.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kControlTimeoutMs = 1000;
constexpr int kSliceMs = 50;

Clock::time_point After(int ms) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

template <typename Done>
bool RemoteSerialLine::ReadUntil(Done done, Clock::time_point deadline, bool* closed) {
  std::uint8_t buffer[512];
  while (!done()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{m_fd, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    bool gone = false;
    // Data before the line is agreed is dropped, as a purge at opening would.
    const int got = Read(buffer, sizeof buffer, &gone);
    // Acknowledged at once: a server that sends its answers in several
    // small segments (ser2net does) holds each back until the one before
    // is acknowledged, and a delayed acknowledgement costs 40 ms.
    const int on = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    if (got < 0) {
      *closed = gone;
      return done();
    }
  }
  return true;
}

RemoteSerialLine::~RemoteSerialLine() {
  Close();
}

SerialOpenError RemoteSerialLine::Open(const std::string& url, int connectedFd) {
  Close();
  m_fd = connectedFd;
  const std::optional<RemotePortUrl> parsed = ParseRemotePortUrl(url);
  if (!parsed) {
    Close();
    return {SerialOpenStep::kResolve, 0, "not a valid address", {}};
  }
  const Clock::time_point deadline = After(kOpenTimeoutMs);
  m_kind = parsed->kind;
  m_decoder = {};
  m_options =
      telnet::OptionTable{{telnet::kOptionBinary, telnet::kOptionSuppressGoAhead, rfc2217::kOption},
                          {telnet::kOptionBinary, telnet::kOptionSuppressGoAhead}};
  m_line.reset();
  m_agreed.reset();
  if (m_fd < 0) {
    const RemoteConnection connection = ConnectRemote(*parsed, kOpenTimeoutMs);
    if (connection.fd < 0) return connection.error;
    m_fd = connection.fd;
  }
  if (!Telnet()) return {};

  // Binary both ways, so that every byte value passes; COM-PORT-OPTION is
  // what makes the far end a serial port.
  std::vector<std::uint8_t> requests;
  m_options.RequestOurs(telnet::kOptionBinary, requests);
  m_options.RequestTheirs(telnet::kOptionBinary, requests);
  m_options.RequestOurs(rfc2217::kOption, requests);
  bool closed = false;
  const bool agreed = SendControl(requests) && ReadUntil(
                                                   [this] {
                                                     return m_options.OursOn(rfc2217::kOption) ||
                                                            m_options.OursRefused(rfc2217::kOption);
                                                   },
                                                   deadline, &closed);
  SerialOpenError error;
  if (closed) {
    error = {SerialOpenStep::kNegotiate, 0, "connection closed by the server", {}};
  } else if (!agreed) {
    error = {SerialOpenStep::kNegotiate, ETIMEDOUT, "", {}};
  } else if (!m_options.OursOn(rfc2217::kOption)) {
    error = {SerialOpenStep::kNegotiate, 0, "the server refuses COM-PORT-OPTION", {}};
  }
  if (error.Failed()) Close();
  return error;
}

void RemoteSerialLine::Close() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}

SerialOpenError RemoteSerialLine::ApplyLineSettings(const SerialLineSettings& settings) {
  if (!Telnet() || m_fd < 0) return {};
  // A line the watch for a returning server opened comes agreed already.
  if (m_agreed == settings) return {};
  const Clock::time_point deadline = After(kOpenTimeoutMs);
  m_line.emplace(settings);
  std::vector<rfc2217::Request> requests = m_line->Requests();
  requests.push_back({rfc2217::kSetControl, rfc2217::kControlNoFlowControl});
  SendComPortRequests(requests);
  bool closed = false;
  const bool answered = ReadUntil(
      [this] { return m_line->Done() || m_line->Refusal().setting != SerialSetting::kNone; },
      deadline, &closed);
  SerialOpenError error;
  const SerialSettingRefusal refusal = m_line->Refusal();
  if (refusal.setting != SerialSetting::kNone) {
    error = {SerialOpenStep::kLineSettings, 0, "", refusal};
  } else if (closed) {
    error = {SerialOpenStep::kLineSettings, 0, "connection closed by the server", {}};
  } else if (!answered) {
    error = {SerialOpenStep::kLineSettings, ETIMEDOUT, "", {}};
  }
  m_line.reset();
  if (!error.Failed()) m_agreed = settings;
  return error;
}

bool RemoteSerialLine::LowerModemLines() {
  if (!Telnet() || m_fd < 0) return false;
  SendComPortRequests({{rfc2217::kSetControl, rfc2217::kControlDtrOff},
                       {rfc2217::kSetControl, rfc2217::kControlRtsOff}});
  return true;
}

void RemoteSerialLine::DiscardReceived() {
  std::uint8_t buffer[4096];
  for (;;) {
    pollfd fd{m_fd, POLLIN, 0};
    if (m_fd < 0 || poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) return;
    bool gone = false;
    if (Read(buffer, sizeof buffer, &gone) < 0) return;  // the reader sees the end again
  }
}

int RemoteSerialLine::Read(std::uint8_t* buffer, int maxBytes, bool* gone) {
  if (m_fd < 0) return -1;
  if (maxBytes <= 0) return 0;
  ssize_t got;
  do {
    got = recv(m_fd, buffer, static_cast<size_t>(maxBytes), 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    if (errno == EAGAIN) return 0;
    *gone = DeviceGoneError(errno);
    return -1;
  }
  if (got == 0) {  // the server closed the connection
    *gone = true;
    return -1;
  }
  if (!Telnet()) return static_cast<int>(got);
  const int data = m_decoder.Decode(buffer, static_cast<int>(got));
  HandleEvents();
  return data;
}

int RemoteSerialLine::Write(const std::uint8_t* data, int length, Clock::time_point deadline,
                            int wakeFd, const std::atomic<int>* runFlag, bool* gone) {
  if (m_fd < 0 || length <= 0) return 0;
  std::vector<std::uint8_t> escaped;
  const std::uint8_t* out = data;
  int outLength = length;
  if (Telnet()) {
    escaped.reserve(static_cast<size_t>(length) + 16);
    telnet::AppendEscaped(escaped, data, length);
    out = escaped.data();
    outLength = static_cast<int>(escaped.size());
  }
  DescriptorWrite result;
  {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    result = WriteBefore(m_fd, true, out, outLength, deadline, wakeFd, runFlag, kSliceMs);
  }
  *gone = result.gone;
  if (result.written == outLength) return length;
  // The data bytes whose whole encoding went out.
  int whole = 0;
  for (int sent = 0; whole < length; ++whole) {
    sent += (Telnet() && data[whole] == telnet::kIac) ? 2 : 1;
    if (sent > result.written) break;
  }
  return whole;
}

bool RemoteSerialLine::SendControl(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return true;
  std::lock_guard<std::mutex> lock(m_sendMutex);
  const DescriptorWrite result =
      WriteBefore(m_fd, true, bytes.data(), static_cast<int>(bytes.size()),
                  After(kControlTimeoutMs), -1, nullptr, kSliceMs);
  return result.written == static_cast<int>(bytes.size());
}

void RemoteSerialLine::SendComPortRequests(const std::vector<rfc2217::Request>& requests) {
  // One write for all: a segment each would wait on the server's delayed
  // acknowledgements.
  std::vector<std::uint8_t> bytes;
  for (const rfc2217::Request& request : requests) {
    telnet::AppendSubnegotiation(bytes, rfc2217::kOption, rfc2217::RequestPayload(request));
  }
  SendControl(bytes);
}

void RemoteSerialLine::HandleEvents() {
  std::vector<std::uint8_t> answers;
  for (const telnet::Event& event : m_decoder.TakeEvents()) {
    if (event.kind == telnet::Event::Kind::kOption) {
      m_options.Receive(event.verb, event.option, answers);
    } else if (event.option == rfc2217::kOption && m_line) {
      // Notifications of line and modem state are not asked for and pass.
      if (const auto answer = rfc2217::ParseAnswer(event.payload)) m_line->Take(*answer);
    }
  }
  SendControl(answers);
}

}  // namespace platform
