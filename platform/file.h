// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written as a plain byte stream: the receive log. It keeps no buffer
// of its own, so every Write hands its bytes to the operating system; Sync
// then forces them to the disk. A write or a sync may take long, or never
// end (a pipe nobody reads, a hung network mount), so a second handle on the
// same open file lets another thread do both.
#include <sys/types.h>

#include <chrono>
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

// How long a write may wait for a pipe, a terminal or a socket to take more
// bytes before it fails as "no answer in time".
inline constexpr std::chrono::milliseconds kWriteStallBound{2000};

// A descriptor of its own on an open file, for a thread that writes it and
// forces it to the disk: it stays open until dropped, also after the CFile
// it came from closed.
class FileHandle {
 public:
  FileHandle(int fd, std::string path, std::shared_ptr<FileCalls> calls);
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();  // closes its descriptor

  bool Write(std::string_view bytes, std::chrono::milliseconds stallBound = kWriteStallBound);
  bool Sync();  // as CFile::Sync
  // False once the path the file was opened by names no file or another one
  // (the file was deleted, or replaced by a rename).
  bool StillAtItsPath() const;
  // The first failure; only for the thread that uses the handle.
  const SystemError& Error() const { return m_error; }

 private:
  int m_fd;
  std::string m_path;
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
  // one. The file is not locked: other programs may read and write it. Every
  // write goes to the file's end, so one emptied by another program is
  // written from its start again. False when the file cannot be created or
  // opened (also for a directory, and for a pipe nobody reads, rather than
  // waiting for a reader).
  bool OpenForWriting(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }

  // Writes all of `bytes` (a short write goes on with the rest). False on an
  // error, such as a full disk, or when a pipe took nothing for `stallBound`;
  // part of the bytes may have been written.
  bool Write(std::string_view bytes, std::chrono::milliseconds stallBound = kWriteStallBound);
  // Forces what was written to the disk. A file that cannot be synced (a
  // pipe, a terminal, /dev/null) has nothing to force and counts as synced.
  bool Sync();
  // A handle for writing and syncing from another thread; nullptr when the
  // file is not open or no descriptor is left.
  std::unique_ptr<FileHandle> ThreadHandle() const;
  // Closes the file; false when the close reported an error.
  bool Close();
  // The first step that failed since the file was last opened.
  const SystemError& Error() const { return m_error; }

 private:
  bool Fail(const SystemError& error);  // keeps the first failure; false

  int m_fd = -1;
  std::string m_path;
  SystemError m_error;
  std::shared_ptr<FileCalls> m_calls;
};

}  // namespace platform
