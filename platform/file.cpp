// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` takes bytes again, at most until `deadline`. True also
// for an error or a hang-up, which the next write then reports.
bool WaitUntilWritable(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, POLLOUT, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;
  }
}

// Writes all of `bytes`. A descriptor that takes nothing (a full pipe, whose
// descriptor does not block) is waited for, and fails once it took nothing
// for `stallBound`. Keeps the first failure in `error`.
bool WriteDescriptor(FileCalls& calls, int fd, std::string_view bytes,
                     std::chrono::milliseconds stallBound, SystemError& error) {
  if (fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = calls.Write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (WaitUntilWritable(fd, Clock::now() + stallBound)) continue;
        if (!error.Failed()) error = {"write (no answer in time)", 0};
        return false;
      }
      if (!error.Failed()) error = ErrorFromErrno("write");
      return false;
    }
    if (n == 0) {
      if (!error.Failed()) error = {"write (nothing taken)", 0};
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// fsync with its answers for files that take no sync. Keeps the first
// failure in `error`.
bool SyncDescriptor(FileCalls& calls, int fd, SystemError& error) {
  if (fd < 0) return false;
  while (calls.Sync(fd) != 0) {
    if (errno == EINTR) continue;
    // EINVAL and EROFS: the file does not take a sync.
    if (errno == EINVAL || errno == EROFS) return true;
    if (!error.Failed()) error = ErrorFromErrno("fsync");
    return false;
  }
  return true;
}

}  // namespace

ssize_t FileCalls::Write(int fd, const void* bytes, size_t count) {
  return write(fd, bytes, count);
}

int FileCalls::Sync(int fd) {
  return fsync(fd);
}

FileHandle::FileHandle(int fd, std::string path, std::shared_ptr<FileCalls> calls)
    : m_fd(fd), m_path(std::move(path)), m_calls(std::move(calls)) {}

FileHandle::~FileHandle() {
  if (m_fd >= 0) close(m_fd);
}

bool FileHandle::Write(std::string_view bytes, std::chrono::milliseconds stallBound) {
  return WriteDescriptor(*m_calls, m_fd, bytes, stallBound, m_error);
}

bool FileHandle::Sync() {
  return SyncDescriptor(*m_calls, m_fd, m_error);
}

bool FileHandle::StillAtItsPath() const {
  struct stat open {};
  struct stat named {};
  if (fstat(m_fd, &open) != 0) return true;  // nothing to compare with
  if (stat(m_path.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

CFile::CFile() : m_calls(std::make_shared<FileCalls>()) {}

CFile::~CFile() {
  Close();
}

void CFile::SetCalls(std::shared_ptr<FileCalls> calls) {
  m_calls = std::move(calls);
}

bool CFile::OpenForWriting(const std::string& path) {
  Close();
  m_error = {};
  // O_NONBLOCK: a FIFO without a reader fails the open at once, and a full
  // one fails a write after the stall bound, instead of blocking for ever.
  // O_APPEND: a file emptied meanwhile (": > file") is written from its start,
  // not after a hole of zeros as long as what was written before.
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return Fail(ErrorFromErrno("open"));
  m_fd = fd;
  m_path = path;
  return true;
}

bool CFile::Write(std::string_view bytes, std::chrono::milliseconds stallBound) {
  return WriteDescriptor(*m_calls, m_fd, bytes, stallBound, m_error);
}

bool CFile::Sync() {
  return SyncDescriptor(*m_calls, m_fd, m_error);
}

std::unique_ptr<FileHandle> CFile::ThreadHandle() const {
  if (m_fd < 0) return nullptr;
  const int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return std::make_unique<FileHandle>(fd, m_path, m_calls);
}

bool CFile::Close() {
  if (m_fd < 0) return true;
  const int fd = m_fd;
  m_fd = -1;
  // The descriptor is gone even when close reports an error; no retry.
  return close(fd) == 0 || Fail(ErrorFromErrno("close"));
}

bool CFile::Fail(const SystemError& error) {
  if (!m_error.Failed()) m_error = error;
  return false;
}

}  // namespace platform
