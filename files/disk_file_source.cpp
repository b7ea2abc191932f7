// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/disk_file_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace files {

namespace {

// strerror's text, without its shared buffer (the transfer reads on its own
// thread).
std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

}  // namespace

// On each failure after the open, returning null destroys `source`, whose destructor closes the
// file.
std::unique_ptr<DiskFileSource> DiskFileSource::Open(const std::string& path, std::string& error) {
  std::unique_ptr<DiskFileSource> source(new DiskFileSource);
  source->m_file = std::fopen(path.c_str(), "rb");
  if (source->m_file == nullptr) {
    error = ErrnoText(errno);
    return nullptr;
  }
  struct stat status = {};
  // Asks the open descriptor rather than the path, so the size and time belong to the very file
  // that will be read.
  if (fstat(fileno(source->m_file), &status) != 0) {
    // The text is taken from errno before the return, since the fclose it triggers may change
    // errno.
    error = ErrnoText(errno);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {  // a folder or a device has no size to send
    error = ErrnoText(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    return nullptr;
  }
  const size_t slash = path.find_last_of('/');
  // "/tmp/a.bin" gives "a.bin"; a path without a slash is kept whole.
  source->m_name = slash == std::string::npos ? path : path.substr(slash + 1);
  source->m_size = static_cast<uint64_t>(status.st_size);
  source->m_modified = static_cast<int64_t>(status.st_mtime);
  return source;
}

DiskFileSource::~DiskFileSource() {
  if (m_file != nullptr) std::fclose(m_file);
}

// Appends to `into`: with 3 bytes there, max 1024 and 100 left in the file, it ends at 103. At the
// end of the file it returns true and adds nothing.
bool DiskFileSource::Read(size_t max, std::string& into) {
  const size_t before = into.size();
  into.resize(before + max);
  const size_t got = std::fread(into.data() + before, 1, max, m_file);
  into.resize(before + got);
  if (got < max && std::ferror(m_file) != 0) {
    m_error = ErrnoText(errno);
    return false;
  }
  return true;
}

}  // namespace files
