// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/remote/remote_port_watch.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/serial/descriptor_write.h"
#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/remote/remote_connect.h"
#include "platform/serial/remote/remote_serial_line.h"
#include "platform/serial/serial_wake_event.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Never destroyed: a stopped watch's thread may still end while the program
// exits.
std::mutex& ReadyMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// The lines made ready for their address's next opening (never destroyed,
// as the mutex).
std::map<std::string, std::unique_ptr<RemoteSerialLine>>& ReadyLines() {
  static auto* ready = new std::map<std::string, std::unique_ptr<RemoteSerialLine>>;
  return *ready;
}

void KeepReady(const std::string& url, std::unique_ptr<RemoteSerialLine> line) {
  std::unique_ptr<RemoteSerialLine> before;  // closed outside the lock
  std::lock_guard<std::mutex> lock(ReadyMutex());
  before = std::exchange(ReadyLines()[url], std::move(line));
}

// True when the server keeps the connection open for kSettleMs (what it
// sends meanwhile is dropped, as an opening's purge would); false when it
// closes it, or when `cancelFd` becomes readable.
bool StaysOpen(RemoteSerialLine& line, int cancelFd) {
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(RemotePortWatch::kSettleMs);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return true;
    pollfd fds[2] = {{line.Fd(), POLLIN | POLLRDHUP, 0}, {cancelFd, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) return false;
    if (fds[0].revents & (POLLRDHUP | kHangUpEvents)) return false;
    line.Purge();
  }
}

enum class Trial {
  kReady,   // the line is open, agreed and kept
  kNobody,  // no connection was made
  kFailed,  // the server took the connection but the opening failed
};

}  // namespace

struct RemotePortWatch::Run {
  std::string url;
  RemotePortUrl address;
  SerialLineSettings line;
  MessageTarget* target = nullptr;
  unsigned msg = 0;
  int firstDelayMs = 0;
  int backOffMs = kFirstBackOffMs;
  WakeEvent stop;

  std::mutex mutex;  // guards what follows, and posting to the target
  bool stopped = false;
  bool reached = false;
  int reachedBackOffMs = kFirstBackOffMs;  // the back-off when the line was made ready
};

namespace {

// Opens the port as the window would, on the watch's thread.
Trial OpenTrial(const RemotePortWatch::Run& run, std::unique_ptr<RemoteSerialLine>& ready) {
  const RemoteConnection connection =
      ConnectRemote(run.address, RemoteSerialLine::kOpenTimeoutMs, run.stop.Fd());
  if (connection.fd < 0) return Trial::kNobody;
  SerialOpenError error;
  std::unique_ptr<RemoteSerialLine> opened =
      RemoteSerialLine::Connect(run.url, &error, connection.fd);
  if (!opened || !ValidLineSettings(run.line) || !opened->ApplyLineSettings(run.line, &error) ||
      !StaysOpen(*opened, run.stop.Fd())) {
    return Trial::kFailed;
  }
  ready = std::move(opened);
  return Trial::kReady;
}

void Watch(const std::shared_ptr<RemotePortWatch::Run>& run) {
  int delayMs = run->firstDelayMs;
  int backOffMs = run->backOffMs;
  for (;;) {
    if (delayMs > 0 && run->stop.WaitFor(delayMs)) return;
    std::unique_ptr<RemoteSerialLine> ready;
    const Trial trial = OpenTrial(*run, ready);
    if (trial == Trial::kReady) {
      std::lock_guard<std::mutex> lock(run->mutex);
      if (run->stopped) return;  // the line closes unused
      KeepReady(run->url, std::move(ready));
      run->reached = true;
      run->reachedBackOffMs = backOffMs;
      MessageTarget* target = run->target;
      const unsigned msg = run->msg;
      target->PostTask([target, msg] { target->HandleMessage(msg, 0, 0); });
      return;
    }
    if (trial == Trial::kNobody) {
      delayMs = RemotePortWatch::kRetryMs;
    } else {
      delayMs = backOffMs;
      backOffMs = std::min(backOffMs * 2, RemotePortWatch::kLongestBackOffMs);
    }
  }
}

}  // namespace

RemotePortWatch::~RemotePortWatch() {
  Stop();
}

bool RemotePortWatch::Start(MessageTarget* target, unsigned msg, const std::string& url,
                            const SerialLineSettings& line) {
  const bool goOn =
      m_takenAt && url == m_url && Clock::now() - *m_takenAt < std::chrono::milliseconds(kSteadyMs);
  Stop();
  m_takenAt.reset();
  const std::optional<RemotePortUrl> address = ParseRemotePortUrl(url);
  if (target == nullptr || !address) return false;
  auto run = std::make_shared<Run>();
  if (!run->stop.Create()) return false;
  run->url = url;
  run->address = *address;
  run->line = line;
  run->target = target;
  run->msg = msg;
  run->firstDelayMs = goOn ? m_backOffMs : 0;
  run->backOffMs = goOn ? std::min(m_backOffMs * 2, kLongestBackOffMs) : kFirstBackOffMs;
  try {
    std::thread(Watch, run).detach();
  } catch (const std::system_error&) {
    return false;
  }
  m_run = run;
  m_url = url;
  m_line = line;
  return true;
}

bool RemotePortWatch::Reached() const {
  if (!m_run) return false;
  std::lock_guard<std::mutex> lock(m_run->mutex);
  return m_run->reached;
}

void RemotePortWatch::Stop() {
  if (!m_run) return;
  std::unique_ptr<RemoteSerialLine> unused;
  {
    std::lock_guard<std::mutex> lock(m_run->mutex);
    m_run->stopped = true;
    m_run->stop.Signal();
    if (m_run->reached) {
      unused = TakeReturnedLine(m_url);
      if (!unused) {  // an opening took it
        m_takenAt = Clock::now();
        m_backOffMs = m_run->reachedBackOffMs;
      }
    }
  }
  m_run.reset();
}

std::unique_ptr<RemoteSerialLine> TakeReturnedLine(const std::string& url) {
  std::lock_guard<std::mutex> lock(ReadyMutex());
  const auto found = ReadyLines().find(url);
  if (found == ReadyLines().end()) return nullptr;
  std::unique_ptr<RemoteSerialLine> line = std::move(found->second);
  ReadyLines().erase(found);
  return line;
}

}  // namespace platform
