/*
 * Opens a TCP connection to a remote port's server and keeps open connections for later use.
 * ConnectRemote looks the host up, then tries the addresses found one after another; both stages
 * draw on one deadline fixed at the start, and the cancel descriptor is watched while a connection
 * is pending. The result is a non-blocking, close-on-exec socket, or the step that failed with its
 * reason. Separately, a process-wide map guarded by a mutex holds parked sockets, at most one for
 * a URL, and owns them until they are taken, replaced or dropped.
 */
#include "platform/remote_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Keepalive: the first probe after this many idle seconds, then one every
// kKeepInterval seconds, and the connection is dropped after kKeepCount
// unanswered ones.
constexpr int kKeepIdle = 10;
constexpr int kKeepInterval = 5;
// With these values a silent peer is given up about 10 + 3 * 5 = 25 seconds after the last traffic
// on an idle connection.
constexpr int kKeepCount = 3;

// Rounds up, so 0.3 ms left gives 1: a result of 0 means that the deadline has passed, and no wait
// shorter than a millisecond turns into a busy loop.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

struct Lookup {
  addrinfo* list = nullptr;
  SerialOpenError error;
};

// getaddrinfo_a, so that a name server that does not answer cannot hold the
// caller beyond the deadline. A request that cannot be cancelled in time is
// left to finish on its own (its small record is not freed).
Lookup LookUp(const RemotePortUrl& url, Clock::time_point deadline) {
  Lookup result;
  // The hints, names and request live on the heap because the resolver's thread may go on reading
  // them after this function has returned.
  auto* hints = new addrinfo{};
  hints->ai_family = AF_UNSPEC;
  hints->ai_socktype = SOCK_STREAM;
  hints->ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  auto* host = new std::string(url.host);
  auto* port = new std::string(url.port);
  auto* request = new gaicb{};
  request->ar_name = host->c_str();
  request->ar_service = port->c_str();
  request->ar_request = hints;
  gaicb* list[] = {request};
  int status = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  bool timedOut = false;
  while (status == 0 && gai_error(request) == EAI_INPROGRESS) {
    const int ms = MsLeft(deadline);
    const timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    // EAI_AGAIN is the timeout of gai_suspend. After another answer, such as an interrupted wait,
    // the loop looks at the request again while time is left.
    if (gai_suspend(list, 1, &wait) != EAI_AGAIN && MsLeft(deadline) > 0) continue;
    // The lookup may have finished just as the wait ran out; its answer is then used.
    if (gai_error(request) != EAI_INPROGRESS) break;
    if (gai_cancel(request) == EAI_NOTCANCELED) {
      result.error = {SerialOpenStep::kResolve, ETIMEDOUT, "", {}};
      return result;  // still running: its records stay with it
    }
    timedOut = true;
  }
  // The request's own state decides before timedOut does: a lookup that completed just before the
  // cancel still yields its list, while a cancelled one has a non-zero status and is reported as a
  // timeout.
  if (status == 0) status = gai_error(request);
  if (status == 0) {
    result.list = request->ar_result;
  } else if (timedOut) {
    result.error = {SerialOpenStep::kResolve, ETIMEDOUT, "", {}};
  } else {
    result.error = {SerialOpenStep::kResolve, 0, gai_strerror(status), {}};
  }
  // This frees only the request record. The address list it pointed to now belongs to the caller,
  // which releases it with freeaddrinfo.
  delete request;
  delete hints;
  delete host;
  delete port;
  return result;
}

// The results are not checked: a socket that refuses an option is still used, only without it.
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
  // After EINPROGRESS or EINTR the kernel carries on connecting, so connect is not called again;
  // poll tells when the attempt has ended.
  while (err == EINPROGRESS || err == EINTR) {
    pollfd fds[2] = {{s, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
    const int ready = poll(fds, cancelFd >= 0 ? 2 : 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      err = ETIMEDOUT;
    } else if (ready < 0) {
      err = errno;
    } else if (cancelFd >= 0 && (fds[1].revents & POLLIN)) {
      // Looked at before the socket, so a cancel wins even when the connection completed in the
      // same poll.
      err = ECANCELED;
    } else {
      socklen_t size = sizeof err;
      // Writable only means that the attempt is over. SO_ERROR puts its outcome into err, 0 for
      // success, which also ends the loop.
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
    // A refused address leads on to the next one. If all fail, the error reported is that of the
    // last address tried.
    if (err == 0 || err == ECANCELED || MsLeft(deadline) == 0) break;
  }
  freeaddrinfo(lookup.list);
  if (err != 0) result.error = {SerialOpenStep::kConnect, err, "", {}};
  return result;
}

// Takes ownership of the descriptor. An older connection parked under the same URL is closed, so
// it does not leak.
void ParkRemoteConnection(const std::string& url, int fd) {
  std::lock_guard<std::mutex> lock(ParkMutex());
  const auto [slot, added] = Parked().try_emplace(url, fd);
  if (!added) {
    close(slot->second);
    slot->second = fd;
  }
}

// Hands ownership to the caller: the entry is erased under the lock, so two threads cannot receive
// the same descriptor. Returns -1 when nothing is parked.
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
