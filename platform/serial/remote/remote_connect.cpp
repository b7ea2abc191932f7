#include "platform/serial/remote/remote_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Keepalive: the first probe after this many idle seconds, then one every
// kKeepInterval seconds, and the connection is dropped after kKeepCount
// unanswered ones.
constexpr int kKeepIdle = 10;
constexpr int kKeepInterval = 5;
constexpr int kKeepCount = 3;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

struct Lookup {
  addrinfo* list = nullptr;
  SerialOpenError error;
};

// What one lookup thread found; shared with it, so that a caller that gives
// up can leave and the thread frees the rest when it ends.
struct LookupJob {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  int status = 0;
  addrinfo* list = nullptr;
};

Lookup Resolved(int status, addrinfo* list) {
  Lookup result;
  if (status == 0) {
    result.list = list;
  } else {
    result.error = {SerialOpenStep::kResolve, 0, gai_strerror(status)};
  }
  return result;
}

// An address in digits needs no name server and is taken at once. A name
// is looked up on a thread of its own, so that a name server that does not
// answer cannot hold the caller beyond the deadline (glibc's getaddrinfo_a
// would do the same, but its threads are hidden from the sanitizers).
Lookup LookUp(const RemotePortUrl& url, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
  addrinfo* list = nullptr;
  const int numeric = getaddrinfo(url.host.c_str(), url.port.c_str(), &hints, &list);
  if (numeric != EAI_NONAME) return Resolved(numeric, list);

  hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  auto job = std::make_shared<LookupJob>();
  try {
    std::thread([job, hints, host = url.host, port = url.port] {
      addrinfo* found = nullptr;
      const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
      std::lock_guard<std::mutex> lock(job->mutex);
      if (job->abandoned) {
        if (status == 0) freeaddrinfo(found);
      } else {
        job->status = status;
        job->list = found;
      }
      job->finished = true;
      job->done.notify_one();
    }).detach();
  } catch (const std::system_error& e) {
    Lookup result;
    result.error = {SerialOpenStep::kResolve, e.code().value()};
    return result;
  }
  std::unique_lock<std::mutex> lock(job->mutex);
  if (!job->done.wait_until(lock, deadline, [&] { return job->finished; })) {
    job->abandoned = true;
    Lookup result;
    result.error = {SerialOpenStep::kResolve, ETIMEDOUT};
    return result;
  }
  return Resolved(job->status, job->list);
}

void SetSocketOptions(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdle, sizeof kKeepIdle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepInterval, sizeof kKeepInterval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
}

// One address: 0 and the socket in *fd, or the errno of the failure.
int ConnectOne(const addrinfo& address, Clock::time_point deadline, int cancelFd, int* fd) {
  const int s = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                       address.ai_protocol);
  if (s < 0) return errno;
  int err = 0;
  if (connect(s, address.ai_addr, address.ai_addrlen) != 0) err = errno;
  while (err == EINPROGRESS || err == EINTR) {
    pollfd fds[2] = {{s, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
    const int ready = poll(fds, cancelFd >= 0 ? 2 : 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      err = ETIMEDOUT;
    } else if (ready < 0) {
      err = errno;
    } else if (cancelFd >= 0 && (fds[1].revents & POLLIN)) {
      err = ECANCELED;
    } else {
      socklen_t size = sizeof err;
      if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &size) != 0) err = errno;
    }
  }
  if (err != 0) {
    close(s);
    return err;
  }
  SetSocketOptions(s);
  *fd = s;
  return 0;
}

std::mutex& ParkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, int>& Parked() {
  static std::map<std::string, int> parked;
  return parked;
}

}  // namespace

RemoteConnection ConnectRemote(const RemotePortUrl& url, int timeoutMs, int cancelFd) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  RemoteConnection result;
  const Lookup lookup = LookUp(url, deadline);
  if (lookup.list == nullptr) {
    result.error = lookup.error;
    return result;
  }
  int err = ECONNREFUSED;
  for (const addrinfo* a = lookup.list; a != nullptr; a = a->ai_next) {
    err = ConnectOne(*a, deadline, cancelFd, &result.fd);
    if (err == 0 || err == ECANCELED || MsLeft(deadline) == 0) break;
  }
  freeaddrinfo(lookup.list);
  if (err != 0) result.error = {SerialOpenStep::kConnect, err, "", {}};
  return result;
}

void ParkRemoteConnection(const std::string& url, int fd) {
  std::lock_guard<std::mutex> lock(ParkMutex());
  const auto [slot, added] = Parked().try_emplace(url, fd);
  if (!added) {
    close(slot->second);
    slot->second = fd;
  }
}

int TakeParkedRemoteConnection(const std::string& url) {
  std::lock_guard<std::mutex> lock(ParkMutex());
  const auto found = Parked().find(url);
  if (found == Parked().end()) return -1;
  const int fd = found->second;
  Parked().erase(found);
  return fd;
}

void DropParkedRemoteConnection(const std::string& url) {
  const int fd = TakeParkedRemoteConnection(url);
  if (fd >= 0) close(fd);
}

}  // namespace platform
