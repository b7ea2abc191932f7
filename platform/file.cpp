#include "platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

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

FileSyncHandle::FileSyncHandle(int fd, std::shared_ptr<FileCalls> calls)
    : m_fd(fd), m_calls(std::move(calls)) {}

FileSyncHandle::~FileSyncHandle() {
  if (m_fd >= 0) close(m_fd);
}

bool FileSyncHandle::Sync() {
  return SyncDescriptor(*m_calls, m_fd, m_error);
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
  // O_NONBLOCK only for the open itself: a FIFO without a reader fails at
  // once instead of blocking the window thread.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return Fail(ErrorFromErrno("open"));
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    Fail(ErrorFromErrno("fcntl"));
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

bool CFile::Write(std::string_view bytes) {
  if (m_fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = m_calls->Write(m_fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(ErrorFromErrno("write"));
    }
    if (n == 0) return Fail({"write (nothing taken)", 0});
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool CFile::Sync() {
  return SyncDescriptor(*m_calls, m_fd, m_error);
}

std::unique_ptr<FileSyncHandle> CFile::SyncHandle() const {
  if (m_fd < 0) return nullptr;
  const int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return std::make_unique<FileSyncHandle>(fd, m_calls);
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
