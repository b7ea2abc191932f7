// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files at either end of a transfer, apart from the protocols so that a
// session is tested on memory and the window can ask before overwriting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace transfer {

// Where a sent file's bytes come from.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // The name a YMODEM header carries: the file's own name, no folders.
  virtual std::string Name() const = 0;
  virtual uint64_t Size() const = 0;
  virtual int64_t ModifiedSeconds() const = 0;  // since 1970; 0 when unknown
  // Appends up to `max` bytes from where the last read stopped; fewer only
  // at the end of the file. False on a read error (ErrorText says which).
  virtual bool Read(size_t max, std::string& into) = 0;
  virtual std::string ErrorText() const = 0;
};

// Where received files go.
class FileSink {
 public:
  enum class Begun {
    kWriting,  // the file is open for writing
    kSkipped,  // the user chose not to overwrite it: the transfer ends, cancelled
    kFailed,   // it could not be made: ErrorText says why
  };
  virtual ~FileSink() = default;
  // `name` is what the far side sent (YMODEM) or what the user picked
  // (XMODEM); the sink keeps it inside its folder whatever it contains.
  // `size` is the header's, when it gave one.
  virtual Begun Begin(const std::string& name, std::optional<uint64_t> size) = 0;
  virtual bool Write(std::string_view bytes) = 0;
  // `whole` is false when the transfer did not end well: the sink says so in
  // the file's name or removes it, rather than leave a silent short file.
  virtual bool End(bool whole) = 0;
  virtual std::string ErrorText() const = 0;
};

}  // namespace transfer
