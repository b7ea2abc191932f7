// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file on the disk as the bytes a transfer sends.
#include <cstdio>
#include <memory>
#include <string>

#include "transfer/file_ends.h"

namespace files {

class DiskFileSource : public transfer::FileSource {
 public:
  // Nothing when the file cannot be opened; `error` then says why.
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
  DiskFileSource() = default;

  std::FILE* m_file = nullptr;
  std::string m_name;
  uint64_t m_size = 0;
  int64_t m_modified = 0;
  std::string m_error;
};

}  // namespace files
