// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Received files into a folder the user picked (POSIX, no Qt).
//
// A name from the device is kept to its last path component and refused
// when empty, "." or "..", or when it holds control characters; files are
// made through the folder's descriptor and never through a symbolic link,
// so nothing lands outside the folder.
//
// A file is written as "<name>.partial" (made new, never over an existing
// one) and takes its name only when it came whole; a transfer that does not
// end well removes it, so no short file is left under the real name. A name
// that exists is replaced only when `mayOverwrite` says so (the window asks
// the user); without it nothing is overwritten.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/file_ends.h"

namespace transfer {

class FolderSink : public FileSink {
 public:
  using OverwriteQuestion = std::function<bool(const std::string& name)>;

  explicit FolderSink(const std::string& folder, OverwriteQuestion mayOverwrite = {});
  ~FolderSink() override;  // a file still being written ends not whole
  FolderSink(const FolderSink&) = delete;
  FolderSink& operator=(const FolderSink&) = delete;

  // The name a file sent as `sent` gets in the folder; none when refused.
  static std::optional<std::string> SafeName(std::string_view sent);

  Begun Begin(const std::string& name, std::optional<uint64_t> size) override;
  bool Write(std::string_view bytes) override;
  bool End(bool whole) override;
  std::string ErrorText() const override { return m_error; }

  // The names of the files that came whole, in order.
  const std::vector<std::string>& Saved() const { return m_saved; }

 private:
  bool Fail(std::string text);
  void Discard();  // the file being written, not whole

  int m_folderFd = -1;
  OverwriteQuestion m_mayOverwrite;
  int m_fd = -1;
  std::string m_name;
  std::string m_partialName;
  bool m_replace = false;
  std::vector<std::string> m_saved;
  std::string m_error;
};

}  // namespace transfer
