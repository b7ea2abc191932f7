// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "platform/codepage.h"
#include "platform/utf8_rules.h"

namespace platform {
namespace {

enum class Encoding { kAnsi, kUtf8, kUtf16Le };

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// One line of the file as stored: its bytes and its line end, kept apart so
// that untouched lines are written back exactly as they were read.
struct Line {
  std::string bytes;
  std::string end;  // the encoded "\r\n" or "\n"; empty on a last line without one
};

struct ProfileFile {
  Encoding encoding = Encoding::kAnsi;
  std::string bom;
  std::vector<Line> lines;
};

// ---- Text of a line in the file's encoding -------------------------------

std::u16string Decode(Encoding encoding, std::string_view bytes) {
  switch (encoding) {
    case Encoding::kAnsi:
      return DecodeAnsi(bytes);
    case Encoding::kUtf8:
      return DecodeUtf8(bytes);
    case Encoding::kUtf16Le: {
      std::u16string text(bytes.size() / 2, u'\0');
      for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      }
      return text;
    }
  }
  return {};
}

std::string Encode(Encoding encoding, std::u16string_view text) {
  switch (encoding) {
    case Encoding::kAnsi:
      return EncodeAnsi(text);
    case Encoding::kUtf8:
      return EncodeUtf8(text);
    case Encoding::kUtf16Le: {
      std::string bytes;
      bytes.reserve(text.size() * 2);
      for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
      }
      return bytes;
    }
  }
  return {};
}

// ---- Splitting and joining ------------------------------------------------

std::vector<Line> SplitLines(Encoding encoding, std::string_view bytes) {
  const size_t unit = encoding == Encoding::kUtf16Le ? 2 : 1;
  const auto isUnit = [&](size_t pos, char c) {
    return bytes[pos] == c && (unit == 1 || bytes[pos + 1] == '\0');
  };
  std::vector<Line> lines;
  size_t start = 0;
  for (size_t pos = 0; pos + unit <= bytes.size(); pos += unit) {
    if (!isUnit(pos, '\n')) continue;
    const bool crlf = pos >= start + unit && isUnit(pos - unit, '\r');
    const size_t contentEnd = crlf ? pos - unit : pos;
    lines.push_back({std::string(bytes.substr(start, contentEnd - start)),
                     std::string(bytes.substr(contentEnd, pos + unit - contentEnd))});
    start = pos + unit;
  }
  if (start < bytes.size()) lines.push_back({std::string(bytes.substr(start)), {}});
  return lines;
}

std::string Join(const ProfileFile& file) {
  std::string bytes = file.bom;
  for (const Line& line : file.lines) bytes += line.bytes + line.end;
  return bytes;
}

// ---- Reading and replacing the file ----------------------------------------

enum class LoadResult { kLoaded, kMissing, kFailed };

// Reads the whole file; on kFailed `error` says why.
LoadResult ReadFileBytes(const std::string& path, std::string& bytes, SystemError& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return LoadResult::kMissing;
    error = ErrorFromErrno("open");
    return LoadResult::kFailed;
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (!ok) error = ErrorFromErrno("fstat");
  if (ok && !S_ISREG(info.st_mode)) {
    error = {"read (not a regular file)", 0};
    ok = false;
  }
  char buffer[65536];
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = ErrorFromErrno("read");
      ok = got == 0;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return ok ? LoadResult::kLoaded : LoadResult::kFailed;
}

// Whether `bytes` hold text beyond ASCII and all of it well-formed UTF-8.
// CP936 text is hardly ever that: its pairs would have to fall into
// UTF-8's lead and continuation ranges in turn throughout the file.
bool IsUtf8BeyondAscii(std::string_view bytes) {
  bool beyondAscii = false;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const size_t length = utf8::SequenceLength(lead);
    if (length == 0 || length > bytes.size() - i) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if (k == 1 ? !utf8::IsSecondByte(lead, b) : !utf8::IsContinuation(b)) return false;
    }
    beyondAscii = beyondAscii || length > 1;
    i += length;
  }
  return beyondAscii;
}

// The file at `path`, or an empty CP936 file when there is none yet.
std::optional<ProfileFile> LoadProfile(const std::string& path, SystemError& error) {
  std::string bytes;
  const LoadResult result = ReadFileBytes(path, bytes, error);
  if (result == LoadResult::kFailed) return std::nullopt;
  ProfileFile file;
  std::string_view rest = bytes;
  if (rest.starts_with(kUtf8Bom)) {
    file.encoding = Encoding::kUtf8;
    file.bom = kUtf8Bom;
  } else if (rest.starts_with(kUtf16LeBom)) {
    file.encoding = Encoding::kUtf16Le;
    file.bom = kUtf16LeBom;
  } else if (IsUtf8BeyondAscii(rest)) {
    // Written by an editor that leaves the mark out: read and kept as UTF-8.
    file.encoding = Encoding::kUtf8;
  }
  rest.remove_prefix(file.bom.size());
  // A UTF-16 file of an odd length ends in half a code unit: it is no text,
  // and kept it would shift every line written after it by one byte.
  if (file.encoding == Encoding::kUtf16Le && rest.size() % 2 != 0) rest.remove_suffix(1);
  file.lines = SplitLines(file.encoding, rest);
  return file;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file `path` stands for: symbolic links at its end are followed to the
// file they name (a relative link from the link's own folder), so a save
// changes that file and the links stay. The file need not exist yet. Empty
// for a loop of links or a path that cannot be looked at (`error` says why).
std::optional<std::string> FollowLinks(const std::string& path, SystemError& error) {
  constexpr int kMaxLinks = 40;  // as the kernel follows in one lookup
  std::string current = path;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;
      error = ErrorFromErrno("lstat");
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) == target.size()) {
      error = length < 0 ? ErrorFromErrno("readlink") : SystemError{"readlink", ENAMETOOLONG};
      return std::nullopt;
    }
    target.resize(static_cast<size_t>(length));
    if (!target.starts_with('/')) target.insert(0, FolderOf(current) + '/');
    current = target;
  }
  error = {"readlink", ELOOP};
  return std::nullopt;
}

// Whether the user may not write the existing file at `path`: replacing it
// needs only the folder's permission, so this is asked on its own. Root may
// write any file, so a file without a single write permission bit counts as
// protected for everyone, as the kernel lets root execute only a file with an
// execute bit; for the others the system's own check decides (owner, group,
// access lists, a read-only file system).
bool IsWriteProtected(const std::string& path, SystemError& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;  // a new file
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    error = {"access (no write permission bit)", EACCES};
    return true;
  }
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return false;
  error = ErrorFromErrno("access");
  return true;
}

// Writes the new content to a temporary file in the same folder and renames it
// over `path`: readers, and a program killed half-way, see either the old file
// or the new one, never a mixture.
bool ReplaceFile(const std::string& path, std::string_view bytes, SystemError& error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = ErrorFromErrno("mkstemp");
    return false;
  }
  struct stat old {};
  const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // Each step notes itself as the one that failed if it does.
  const auto step = [&error](bool ok, const char* name) {
    if (!ok && !error.Failed()) error = ErrorFromErrno(name);
    return ok;
  };
  bool ok = step(fchmod(fd, mode) == 0, "fchmod") && step(WriteAll(fd, bytes), "write") &&
            step(fsync(fd) == 0, "fsync");
  ok = step(close(fd) == 0, "close") && ok;
  ok = ok && step(rename(temp.c_str(), path.c_str()) == 0, "rename");
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; its failure does not undo the new file.
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

// ---- The INI grammar --------------------------------------------------------

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char16_t FoldCase(char16_t c) {
  return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

std::u16string Folded(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) c = FoldCase(c);
  return folded;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// What one line of the file says.
struct ParsedLine {
  enum class Kind { kOther, kSection, kKey } kind = Kind::kOther;
  std::u16string text;  // the whole line, decoded
  std::u16string name;
  std::u16string value;
  size_t valueStart = 0;  // in `text`: just after the '='
};

ParsedLine ParseLine(Encoding encoding, const Line& line) {
  ParsedLine parsed;
  parsed.text = Decode(encoding, line.bytes);
  const std::u16string_view text = parsed.text;
  const std::u16string_view trimmed = Trim(text);
  if (trimmed.starts_with(u'[')) {
    const size_t close = trimmed.find(u']');
    parsed.kind = ParsedLine::Kind::kSection;
    parsed.name = Trim(trimmed.substr(1, close == std::u16string_view::npos ? close : close - 1));
    return parsed;
  }
  const size_t equals = text.find(u'=');
  if (trimmed.starts_with(u';') || equals == std::u16string_view::npos) return parsed;
  parsed.kind = ParsedLine::Kind::kKey;
  parsed.name = Trim(text.substr(0, equals));
  parsed.value = Trim(text.substr(equals + 1));
  parsed.valueStart = equals + 1;
  return parsed;
}

// The file with every line's meaning worked out once: reads and batches of
// writes look at `parsed`, and a write changes both in step.
struct ParsedProfile {
  ProfileFile file;
  std::vector<ParsedLine> parsed;
};

ParsedProfile Parse(ProfileFile file) {
  ParsedProfile profile{std::move(file), {}};
  profile.parsed.reserve(profile.file.lines.size());
  for (const Line& line : profile.file.lines) {
    profile.parsed.push_back(ParseLine(profile.file.encoding, line));
  }
  return profile;
}

// Where a section's lines are: its header line and the first line after it.
struct SectionSpan {
  size_t header, end;
};

std::optional<SectionSpan> FindSection(const ParsedProfile& profile, std::u16string_view section) {
  const std::vector<ParsedLine>& lines = profile.parsed;
  const auto isSection = [&](size_t i) { return lines[i].kind == ParsedLine::Kind::kSection; };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isSection(i) || !SameName(lines[i].name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !isSection(end)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::u16string_view FirstLine(std::u16string_view value) {
  return value.substr(0, value.find_first_of(u"\r\n"));
}

bool StorableNames(std::u16string_view section, std::u16string_view key) {
  section = Trim(section);
  key = Trim(key);
  const auto holdsLineBreak = [](std::u16string_view name) {
    return name.find_first_of(u"\r\n") != std::u16string_view::npos;
  };
  return !section.empty() && !key.empty() && !holdsLineBreak(section) && !holdsLineBreak(key) &&
         section.find(u']') == std::u16string_view::npos &&
         key.find(u'=') == std::u16string_view::npos && !key.starts_with(u'[') &&
         !key.starts_with(u';');
}

// The line end that new lines get: the file's own, CR LF for a new file.
std::string NewLineEnd(const ProfileFile& file) {
  for (const Line& line : file.lines) {
    if (!line.end.empty()) return line.end;
  }
  return Encode(file.encoding, u"\r\n");
}

void InsertLine(ParsedProfile& profile, size_t at, std::u16string_view text) {
  ProfileFile& file = profile.file;
  const std::string end = NewLineEnd(file);
  // The line before may be a last line that had no line end.
  if (at > 0 && file.lines[at - 1].end.empty()) file.lines[at - 1].end = end;
  const Line line{Encode(file.encoding, text), end};
  profile.parsed.insert(profile.parsed.begin() + static_cast<std::ptrdiff_t>(at),
                        ParseLine(file.encoding, line));
  file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

void ApplyWrite(ParsedProfile& profile, std::u16string_view section, std::u16string_view key,
                std::u16string_view value) {
  section = Trim(section);
  key = Trim(key);
  value = FirstLine(value);
  const std::u16string keyLine = std::u16string(key) + u'=' + std::u16string(value);

  const std::optional<SectionSpan> span = FindSection(profile, section);
  if (!span) {
    InsertLine(profile, profile.file.lines.size(), u"[" + std::u16string(section) + u"]");
    InsertLine(profile, profile.file.lines.size(), keyLine);
    return;
  }
  size_t lastFilled = span->header;
  for (size_t i = span->header + 1; i < span->end; ++i) {
    ParsedLine& parsed = profile.parsed[i];
    if (parsed.kind == ParsedLine::Kind::kKey && SameName(parsed.name, key)) {
      // A value that reads the same stays as it is stored, byte for byte.
      if (parsed.value == Trim(value)) return;
      // Keep the key as the file spells it; replace only what follows '='.
      const std::u16string text = parsed.text.substr(0, parsed.valueStart) + std::u16string(value);
      Line& line = profile.file.lines[i];
      line.bytes = Encode(profile.file.encoding, text);
      parsed = ParseLine(profile.file.encoding, line);
      return;
    }
    if (!Trim(parsed.text).empty()) lastFilled = i;
  }
  InsertLine(profile, lastFilled + 1, keyLine);
}

// A value enclosed in a pair of like quotation marks stands for what they
// enclose: this is how a value keeps blanks at its ends.
std::u16string_view Unquote(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

ProfileSnapshot::ProfileSnapshot(const std::string& path) {
  SystemError unreadable;  // a file that cannot be read reads as empty
  const std::optional<ProfileFile> file = LoadProfile(path, unreadable);
  if (!file) return;
  Keys* keys = nullptr;  // of the section being read, or null when it does not count
  for (const Line& line : file->lines) {
    ParsedLine parsed = ParseLine(file->encoding, line);
    if (parsed.kind == ParsedLine::Kind::kSection) {
      const auto [at, isNew] = sections_.try_emplace(Folded(parsed.name));
      keys = isNew ? &at->second : nullptr;
    } else if (parsed.kind == ParsedLine::Kind::kKey && keys != nullptr) {
      keys->try_emplace(Folded(parsed.name), Unquote(parsed.value));
    }
  }
}

std::u16string ProfileSnapshot::Get(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view def, size_t bufferChars) const {
  std::u16string_view result = def;
  if (const auto keys = sections_.find(Folded(Trim(section))); keys != sections_.end()) {
    if (const auto value = keys->second.find(Folded(Trim(key))); value != keys->second.end()) {
      result = value->second;
    }
  }
  return std::u16string(result.substr(0, bufferChars == 0 ? 0 : bufferChars - 1));
}

std::u16string GetProfileString(std::u16string_view section, std::u16string_view key,
                                std::u16string_view def, size_t bufferChars,
                                const std::string& path) {
  return ProfileSnapshot(path).Get(section, key, def, bufferChars);
}

bool WriteProfileString(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value, const std::string& path) {
  ProfileBatch batch(path);
  return batch.Write(section, key, value) && batch.Commit();
}

ProfileBatch::ProfileBatch(std::string path) : path_(std::move(path)) {}

bool ProfileBatch::Write(std::u16string_view section, std::u16string_view key,
                         std::u16string_view value) {
  if (!StorableNames(section, key)) return false;
  entries_.push_back({std::u16string(section), std::u16string(key), std::u16string(value)});
  return true;
}

bool ProfileBatch::Commit(SystemError* error) {
  std::vector<Entry> entries = std::move(entries_);
  entries_.clear();
  if (entries.empty()) return true;
  SystemError failure;
  bool ok = false;
  const std::optional<std::string> target = FollowLinks(path_, failure);
  if (target) {
    if (std::optional<ProfileFile> file = LoadProfile(*target, failure)) {
      const std::string before = Join(*file);
      ParsedProfile profile = Parse(std::move(*file));
      for (const Entry& entry : entries) ApplyWrite(profile, entry.section, entry.key, entry.value);
      std::string after = Join(profile.file);
      // A batch that changes nothing writes nothing: a file that may not be
      // written is then no failure.
      ok = after == before ||
           (!IsWriteProtected(*target, failure) && ReplaceFile(*target, after, failure));
    }
  }
  if (error != nullptr) *error = failure;
  return ok;
}

}  // namespace platform
