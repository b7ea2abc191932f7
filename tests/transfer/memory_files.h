// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File ends in memory for the protocol tests: a source over a string and a
// sink that keeps what it was given, by name.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "transfer/file_ends.h"

namespace transfer_test {

// Keeps both file ends of a protocol run in strings, so a test can script failures and compare
// bytes without a disk. Sources turns name and data pairs into owned sources, in the order given,
// each read forward from its own position. The sink expects Begin, then Write calls, then End,
// tied together by the name Begin last accepted.
class MemorySource : public transfer::FileSource {
 public:
  MemorySource(std::string name, std::string data, int64_t modified = 0)
      : m_name(std::move(name)), m_data(std::move(data)), m_modified(modified) {}
  // Reads fail once this many bytes have been read.
  void FailAfter(size_t bytes) { m_failAfter = bytes; }

  std::string Name() const override { return m_name; }
  uint64_t Size() const override { return m_data.size(); }
  int64_t ModifiedSeconds() const override { return m_modified; }
  bool Read(size_t max, std::string& into) override {
    // Checked before the read, so the read that crosses the limit still succeeds: with a limit of
    // 10 and reads of 8 from a long file, two pass and the third fails.
    if (m_failAfter && m_at >= *m_failAfter) return false;
    // At the end of the data this is 0: Read then appends nothing and still returns true.
    const size_t take = std::min(max, m_data.size() - m_at);
    into.append(m_data, m_at, take);
    m_at += take;
    return true;
  }
  std::string ErrorText() const override { return "disk gone"; }

 private:
  std::string m_name;
  std::string m_data;
  int64_t m_modified;
  size_t m_at = 0;
  std::optional<size_t> m_failAfter;
};

inline std::vector<std::unique_ptr<transfer::FileSource>> Sources(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::unique_ptr<transfer::FileSource>> sources;
  for (const auto& [name, data] : files)
    sources.push_back(std::make_unique<MemorySource>(name, data));
  return sources;
}

class MemorySink : public transfer::FileSink {
 public:
  struct File {
    std::optional<uint64_t> announcedSize;
    std::string data;
    std::optional<bool> endedWhole;  // unset while open
  };
  std::map<std::string, File> files;
  std::vector<std::string> order;  // names as Begin saw them
  Begun answer = Begun::kWriting;
  bool failWrites = false;

  Begun Begin(const std::string& name, std::optional<uint64_t> size) override {
    // Recorded before the answer is looked at, so refused names are listed here but get no entry
    // in `files`.
    order.push_back(name);
    if (answer != Begun::kWriting) return answer;
    m_current = name;
    // A name begun twice starts over: the new entry replaces the earlier data.
    files[name] = File{size, {}, std::nullopt};
    return Begun::kWriting;
  }
  bool Write(std::string_view bytes) override {
    if (failWrites) return false;
    files[m_current].data += bytes;
    return true;
  }
  bool End(bool whole) override {
    files[m_current].endedWhole = whole;
    return true;
  }
  std::string ErrorText() const override { return "disk full"; }

 private:
  std::string m_current;
};

}  // namespace transfer_test
