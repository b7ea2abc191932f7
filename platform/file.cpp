#include "platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

CFile::~CFile() {
  Close();
}

bool CFile::OpenForWriting(const std::string& path) {
  Close();
  // O_NONBLOCK only for the open itself: a FIFO without a reader fails at
  // once instead of blocking the window thread.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

bool CFile::Write(std::string_view bytes) {
  if (m_fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = write(m_fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool CFile::Sync() {
  if (m_fd < 0) return false;
  while (fsync(m_fd) != 0) {
    if (errno == EINTR) continue;
    // EINVAL and EROFS: the file does not take a sync.
    return errno == EINVAL || errno == EROFS;
  }
  return true;
}

bool CFile::Close() {
  if (m_fd < 0) return true;
  const int fd = m_fd;
  m_fd = -1;
  // The descriptor is gone even when close reports an error; no retry.
  return close(fd) == 0;
}

}  // namespace platform
