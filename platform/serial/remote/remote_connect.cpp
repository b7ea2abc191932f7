// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Keepalive: the first probe after this many idle seconds, then one every
// kKeepInterval seconds; TCP_USER_TIMEOUT drops the connection once the
// silence limit has passed without an answer.
constexpr int kKeepIdle = 10;
constexpr int kKeepInterval = 5;
constexpr int kKeepCount = (kRemoteSilenceLimitMs / 1000 - kKeepIdle) / kKeepInterval;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

struct Address {
  int family = 0;
  int socktype = 0;
  int protocol = 0;
  sockaddr_storage storage{};
  socklen_t size = 0;
};

using AddressList = std::vector<Address>;

struct Lookup {
  AddressList addresses;
  SerialOpenError error;
};

Lookup Resolved(int status, addrinfo* list) {
  Lookup result;
  if (status != 0) {
    result.error = {SerialOpenStep::kResolve, 0, gai_strerror(status)};
    return result;
  }
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address address;
    address.family = a->ai_family;
    address.socktype = a->ai_socktype;
    address.protocol = a->ai_protocol;
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.size = a->ai_addrlen;
    result.addresses.push_back(address);
  }
  freeaddrinfo(list);
  return result;
}

// One lookup of a host name, shared by every caller that asks while it runs;
// a caller that gives up leaves, and the lookup ends on its own thread.
struct LookupJob {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  Lookup result;
};

// Never destroyed: a lookup's thread may still end while the program exits.
std::mutex& RunningMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// The lookups running, by host name (never destroyed, as the mutex).
std::map<std::string, std::shared_ptr<LookupJob>>& Running() {
  static auto* running = new std::map<std::string, std::shared_ptr<LookupJob>>;
  return *running;
}

constexpr addrinfo kNameHints = [] {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  return hints;
}();

// The lookup of `host` running, or a new one; null when no thread can be
// made.
std::shared_ptr<LookupJob> JoinOrStartLookup(const std::string& host) {
  std::lock_guard<std::mutex> lock(RunningMutex());
  const auto [slot, added] = Running().try_emplace(host);
  if (!added) return slot->second;
  auto job = std::make_shared<LookupJob>();
  try {
    std::thread([job, host] {
      addrinfo* found = nullptr;
      // The port is set per caller: callers of the same host on other ports
      // share the lookup.
      const int status = getaddrinfo(host.c_str(), nullptr, &kNameHints, &found);
      Lookup result = Resolved(status, found);
      {
        std::lock_guard<std::mutex> runningLock(RunningMutex());
        Running().erase(host);
      }
      std::lock_guard<std::mutex> jobLock(job->mutex);
      job->result = std::move(result);
      job->finished = true;
      job->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    Running().erase(slot);
    return nullptr;
  }
  slot->second = job;
  return job;
}

void SetPort(Address& address, const std::string& port) {
  const auto number = htons(static_cast<uint16_t>(std::strtoul(port.c_str(), nullptr, 10)));
  if (address.family == AF_INET) {
    reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = number;
  } else if (address.family == AF_INET6) {
    reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = number;
  }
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

  const std::shared_ptr<LookupJob> job = JoinOrStartLookup(url.host);
  Lookup result;
  if (!job) {
    result.error = {SerialOpenStep::kResolve, EAGAIN};
    return result;
  }
  std::unique_lock<std::mutex> lock(job->mutex);
  if (!job->done.wait_until(lock, deadline, [&] { return job->finished; })) {
    result.error = {SerialOpenStep::kResolve, ETIMEDOUT};
    return result;
  }
  result = job->result;
  for (Address& address : result.addresses) SetPort(address, url.port);
  return result;
}

void SetSocketOptions(int fd) {
  const int on = 1;
  const unsigned silenceLimit = kRemoteSilenceLimitMs;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdle, sizeof kKeepIdle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepInterval, sizeof kKeepInterval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &silenceLimit, sizeof silenceLimit);
}

bool Cancelled(int cancelFd) {
  pollfd fd{cancelFd, POLLIN, 0};
  return cancelFd >= 0 && poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

// One address: 0 and the socket in *fd, or the errno of the failure.
int ConnectOne(const Address& address, Clock::time_point deadline, int cancelFd, int* fd) {
  const int s =
      socket(address.family, address.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
  if (s < 0) return errno;
  int err = 0;
  if (connect(s, reinterpret_cast<const sockaddr*>(&address.storage), address.size) != 0) {
    err = errno;
  }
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

}  // namespace

RemoteConnection ConnectRemote(const RemotePortUrl& url, int timeoutMs, int cancelFd) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  RemoteConnection result;
  const Lookup lookup = LookUp(url, deadline);
  if (lookup.error.Failed()) {
    result.error = lookup.error;
    return result;
  }
  // A caller that gave up while the name was looked up connects nowhere.
  int err = Cancelled(cancelFd) ? ECANCELED : ECONNREFUSED;
  for (const Address& address : lookup.addresses) {
    if (err == ECANCELED) break;
    err = ConnectOne(address, deadline, cancelFd, &result.fd);
    if (err == 0 || MsLeft(deadline) == 0) break;
  }
  if (err != 0) result.error = {SerialOpenStep::kConnect, err, "", {}};
  return result;
}

}  // namespace platform
