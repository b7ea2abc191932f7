// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings-file functions: read and write one value of an INI file, in
// the manner of GetPrivateProfileStringW and WritePrivateProfileStringW.
//
// Section and key names match without regard to ASCII case and to blanks
// around them. A file the program creates is stored in CP936 with CR LF line
// ends; a file that starts with a UTF-8 or UTF-16LE byte-order mark is read and
// written in that encoding, and so is a file without a mark whose text goes
// beyond ASCII and is well-formed UTF-8 throughout (it stays without a mark).
// Every line a write does not change stays as it was, byte for byte, and so
// does a key's line whose value the write leaves reading the same. Files are replaced through a
// temporary file beside them, so a write that fails or is cut short leaves the previous file whole.
// A path that is a symbolic link is written through: the file the link leads to is replaced (beside
// itself, keeping its mode) and the link stays. A file the user may not write (for root too: one
// without any write permission bit) is never replaced; the write fails.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/system_error.h"

namespace platform {

// The value of `key` in `section`, or `def` when the file, the section or the
// key is missing or the file cannot be read. Blanks around the value are
// removed; then a value enclosed in a pair of like quotation marks (" or ')
// loses that pair, as with the Windows call, so a writer can keep blanks at a
// value's ends by quoting it. Like the Windows call with a buffer of
// `bufferChars` units, the result holds at most bufferChars - 1 UTF-16 units
// (none for a buffer of 0).
std::u16string GetProfileString(std::u16string_view section, std::u16string_view key,
                                std::u16string_view def, size_t bufferChars,
                                const std::string& path);

// The file read and parsed once, answering any number of reads as
// GetProfileString would have answered them from the file as it was then.
class ProfileSnapshot {
 public:
  explicit ProfileSnapshot(const std::string& path);

  std::u16string Get(std::u16string_view section, std::u16string_view key, std::u16string_view def,
                     size_t bufferChars) const;

 private:
  // Names with ASCII letters in upper case; only the first section of a name
  // and the first key of a name within it count.
  using Keys = std::unordered_map<std::u16string, std::u16string>;
  std::unordered_map<std::u16string, Keys> sections_;
};

// Sets `key` in `section` to `value`, creating the file, the section (at the
// end of the file) and the key (at the end of its section) as needed. Only the
// value's first line is stored: a line break never reaches the file. Returns
// false when the names cannot be stored (empty, holding a line break, a key
// holding '=', a section holding ']') or the file cannot be read or replaced
// (a file the user may not write included).
bool WriteProfileString(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value, const std::string& path);

// Many writes, stored at once: the file is rewritten a single time by Commit,
// so a failure leaves the file exactly as it was before the batch.
class ProfileBatch {
 public:
  explicit ProfileBatch(std::string path);

  // Queues one write, applied in order at Commit. Returns false, queueing
  // nothing, for names WriteProfileString would refuse.
  bool Write(std::u16string_view section, std::u16string_view key, std::u16string_view value);

  // Applies the queued writes to the file as it is now and replaces it;
  // when they change none of its bytes, the file is left alone (also one
  // that may not be written). Returns false, and leaves the file untouched,
  // when that fails; `error` (when given) then says which step failed. The
  // queue is empty afterwards either way.
  bool Commit(SystemError* error = nullptr);

 private:
  struct Entry {
    std::u16string section, key, value;
  };
  std::string path_;
  std::vector<Entry> entries_;
};

}  // namespace platform
