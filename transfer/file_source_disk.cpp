// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/file_source_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"

namespace transfer {

// Opens a path once and takes type, size and time from the descriptor, so they describe the very
// file that Read goes on to read. Open hands the descriptor to the new object, whose destructor
// closes it; a refusal after opening closes it on the spot. Read relies on the descriptor's own
// offset to carry the position from call to call.
std::unique_ptr<DiskFileSource> DiskFileSource::Open(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "无法打开文件 " + path + "：" + platform::ErrnoText(errno);
    return nullptr;
  }
  struct stat facts {};
  std::string reason;
  if (fstat(fd, &facts) != 0) {
    reason = platform::ErrnoText(errno);
  } else if (!S_ISREG(facts.st_mode)) {
    reason = "不是普通文件";
  }
  if (!reason.empty()) {
    close(fd);
    error = "无法打开文件 " + path + "：" + reason;
    return nullptr;
  }
  // "/tmp/a.bin" gives "a.bin"; a path without a slash is the name already.
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return std::unique_ptr<DiskFileSource>(new DiskFileSource(
      fd, std::move(name), static_cast<uint64_t>(facts.st_size), facts.st_mtim.tv_sec));
}

DiskFileSource::DiskFileSource(int fd, std::string name, uint64_t size, int64_t modified)
    : m_fd(fd), m_name(std::move(name)), m_size(size), m_modified(modified) {}

DiskFileSource::~DiskFileSource() {
  close(m_fd);
}

bool DiskFileSource::Read(size_t max, std::string& into) {
  const size_t start = into.size();
  into.resize(start + max);
  size_t got = 0;
  while (got < max) {
    const ssize_t n = read(m_fd, into.data() + start + got, max - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      m_error = platform::ErrnoText(errno);
      // Drops the unfilled tail but keeps the bytes that arrived before the error.
      into.resize(start + got);
      return false;
    }
    got += static_cast<size_t>(n);
  }
  into.resize(start + got);
  return true;
}

}  // namespace transfer
