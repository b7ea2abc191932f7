#pragma once
// A file written as a plain byte stream: the receive log. It keeps no buffer
// of its own, so every Write hands its bytes to the operating system; Sync
// then forces them to the disk. A sync may take long on a slow disk, so a
// second handle on the same open file lets another thread do it.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace platform {

// The system calls behind a file's writes and syncs, as write(2) and
// fsync(2) answer them. Tests put recorders and slow disks in their place.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual ssize_t Write(int fd, const void* bytes, size_t count);
  virtual int Sync(int fd);
};

// A descriptor of its own on an open file, for a thread that forces the
// file to the disk: it stays open until dropped, also after the CFile it
// came from closed.
class FileSyncHandle {
 public:
  FileSyncHandle(int fd, std::shared_ptr<FileCalls> calls);
  FileSyncHandle(const FileSyncHandle&) = delete;
  FileSyncHandle& operator=(const FileSyncHandle&) = delete;
  ~FileSyncHandle();  // closes its descriptor

  bool Sync();  // as CFile::Sync
  // The first failed sync; only for the thread that syncs.
  const SystemError& Error() const { return m_error; }

 private:
  int m_fd;
  SystemError m_error;
  std::shared_ptr<FileCalls> m_calls;
};

class CFile {
 public:
  CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile();  // closes the file

  // The calls the file's writes and syncs go through from now on.
  void SetCalls(std::shared_ptr<FileCalls> calls);

  // Opens `path` for writing only, creating the file or emptying an existing
  // one. The file is not locked: other programs may read and write it. False
  // when the file cannot be created or opened (also for a directory, and for
  // a pipe nobody reads, rather than waiting for a reader).
  bool OpenForWriting(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }

  // Writes all of `bytes` (a short write goes on with the rest). False on an
  // error, such as a full disk; part of the bytes may have been written.
  bool Write(std::string_view bytes);
  // Forces what was written to the disk. A file that cannot be synced (a
  // pipe, a terminal, /dev/null) has nothing to force and counts as synced.
  bool Sync();
  // A handle for syncing from another thread; nullptr when the file is not
  // open or no descriptor is left.
  std::unique_ptr<FileSyncHandle> SyncHandle() const;
  // Closes the file; false when the close reported an error.
  bool Close();
  // The first step that failed since the file was last opened.
  const SystemError& Error() const { return m_error; }

 private:
  bool Fail(const SystemError& error);  // keeps the first failure; false

  int m_fd = -1;
  SystemError m_error;
  std::shared_ptr<FileCalls> m_calls;
};

}  // namespace platform
