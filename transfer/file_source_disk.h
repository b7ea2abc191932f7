// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file on disk as the source of a sent file (POSIX, no Qt).
#include <memory>
#include <string>

#include "transfer/file_ends.h"

namespace transfer {

class DiskFileSource : public FileSource {
 public:
  // Opens a regular file for reading; nullptr and `error` set when it cannot.
  static std::unique_ptr<DiskFileSource> Open(const std::string& path, std::string& error);
  ~DiskFileSource() override;
  DiskFileSource(const DiskFileSource&) = delete;
  DiskFileSource& operator=(const DiskFileSource&) = delete;

  std::string Name() const override { return m_name; }
  uint64_t Size() const override { return m_size; }
  int64_t ModifiedSeconds() const override { return m_modified; }
  bool Read(size_t max, std::string& into) override;
  std::string ErrorText() const override { return m_error; }

 private:
  DiskFileSource(int fd, std::string name, uint64_t size, int64_t modified);

  int m_fd;
  std::string m_name;
  uint64_t m_size;
  int64_t m_modified;
  std::string m_error;
};

}  // namespace transfer
