// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/folder_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/system_error.h"

namespace transfer {

namespace {

// For a message: a refused name with its control characters made visible.
std::string Printable(std::string_view name) {
  std::string text;
  for (char c : name) {
    // Where char is signed, UTF-8 bytes would be negative and count as control characters without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return text;
}

}  // namespace

// A folder that cannot be opened is reported later: Begin sees the negative descriptor and returns
// kFailed with the text set here. Later file calls are relative to this descriptor, not to the
// path.
FolderSink::FolderSink(const std::string& folder, OverwriteQuestion mayOverwrite)
    : m_mayOverwrite(std::move(mayOverwrite)) {
  m_folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_folderFd < 0) m_error = "无法打开文件夹 " + folder + "：" + platform::ErrnoText(errno);
}

FolderSink::~FolderSink() {
  // A file still open here never reached End, so its partial copy is removed.
  if (m_fd >= 0) Discard();
  if (m_folderFd >= 0) close(m_folderFd);
}

// Keeps only what follows the last separator of either kind: "../x\a.bin" gives "a.bin". A name
// that ends in a separator leaves nothing and is refused.
std::optional<std::string> FolderSink::SafeName(std::string_view sent) {
  // Devices from other systems may send their own separator too.
  const size_t cut = sent.find_last_of("/\\");
  const std::string_view last = cut == std::string_view::npos ? sent : sent.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  for (char c : last) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  }
  return std::string(last);
}

FileSink::Begun FolderSink::Begin(const std::string& name, std::optional<uint64_t> /*size*/) {
  if (m_folderFd < 0) return Begun::kFailed;
  if (m_fd >= 0) Discard();
  const std::optional<std::string> safe = SafeName(name);
  if (!safe) {
    m_error = "文件名不可用：" + Printable(name);
    return Begun::kFailed;
  }
  struct stat facts {};
  m_replace = false;
  // Does not follow links, so a symbolic link counts as an existing entry even when its target is
  // gone.
  if (fstatat(m_folderFd, safe->c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(facts.st_mode)) {
      m_error = "已有同名文件夹：" + *safe;
      return Begun::kFailed;
    }
    // With no question to ask, an existing file is never replaced.
    if (!m_mayOverwrite || !m_mayOverwrite(*safe)) return Begun::kSkipped;
    m_replace = true;
  } else if (errno != ENOENT) {
    m_error = *safe + "：" + platform::ErrnoText(errno);
    return Begun::kFailed;
  }
  std::string partial = *safe + ".partial";
  // O_EXCL makes a partial file left from earlier fail the call instead of being overwritten.
  m_fd = openat(m_folderFd, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0666);
  if (m_fd < 0) {
    m_error = partial + "：" + platform::ErrnoText(errno);
    return Begun::kFailed;
  }
  m_name = *safe;
  m_partialName = std::move(partial);
  return Begun::kWriting;
}

bool FolderSink::Write(std::string_view bytes) {
  if (m_fd < 0) return Fail("没有正在写入的文件");
  while (!bytes.empty()) {
    const ssize_t n = write(m_fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(m_partialName + "：" + platform::ErrnoText(errno));
    }
    // A write may take fewer bytes than offered; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool FolderSink::End(bool whole) {
  if (m_fd < 0) return Fail("没有正在写入的文件");
  const bool closed = close(m_fd) == 0;
  // Saved at once, since unlinkat below may change errno.
  const int closeErr = errno;
  // Cleared whatever close returned, so the destructor neither closes it again nor removes a
  // partial file kept after a failed rename.
  m_fd = -1;
  // Dropping the file of an unfinished transfer counts as success; only a failed close is an error
  // here.
  if (!whole || !closed) {
    unlinkat(m_folderFd, m_partialName.c_str(), 0);
    if (!closed) return Fail(m_partialName + "：" + platform::ErrnoText(closeErr));
    return true;
  }
  // Replaces only what the user agreed to replace: a file made under the
  // name meanwhile stays, and so does the whole one under ".partial".
  const unsigned flags = m_replace ? 0 : RENAME_NOREPLACE;
  if (renameat2(m_folderFd, m_partialName.c_str(), m_folderFd, m_name.c_str(), flags) != 0) {
    return Fail(m_name + "：" + platform::ErrnoText(errno));
  }
  m_saved.push_back(m_name);
  return true;
}

void FolderSink::Discard() {
  close(m_fd);
  m_fd = -1;
  unlinkat(m_folderFd, m_partialName.c_str(), 0);
}

bool FolderSink::Fail(std::string text) {
  m_error = std::move(text);
  return false;
}

}  // namespace transfer
