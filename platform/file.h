#pragma once
// A file written as a plain byte stream: the receive log. It keeps no buffer
// of its own, so every Write hands its bytes to the operating system; Sync
// then forces them to the disk.
#include <string>
#include <string_view>

namespace platform {

class CFile {
 public:
  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();  // closes the file

  // Opens `path` for writing only, creating the file or emptying an existing
  // one. The file is not locked: other programs may read and write it. False
  // when the file cannot be created or opened (also for a directory, and for
  // a pipe nobody reads, rather than waiting for a reader).
  bool OpenForWriting(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }

  // Writes all of `bytes` (a short write goes on with the rest). False on an
  // error, such as a full disk; part of the bytes may have been written.
  // Virtual, so that tests can watch what reaches the file and when.
  virtual bool Write(std::string_view bytes);
  // Forces what was written to the disk. A file that cannot be synced (a
  // pipe, a terminal, /dev/null) has nothing to force and counts as synced.
  virtual bool Sync();
  // Closes the file; false when the close reported an error.
  bool Close();

 private:
  int m_fd = -1;
};

}  // namespace platform
