// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files at our end of a transfer test, in memory, and the bytes they
// hold: random with a fixed seed, so a failure is the same on every run.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "transfer/file_ends.h"

namespace qvtest {

// `size` random bytes. The last is never 0x1A, which XMODEM takes for
// padding: a file that ends in it cannot come through XMODEM whole.
inline std::string TransferBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  if (!bytes.empty() && bytes.back() == 0x1A) bytes.back() = 0x1B;
  return bytes;
}

class MemorySource final : public transfer::FileSource {
 public:
  MemorySource(std::string name, std::string bytes)
      : m_name(std::move(name)), m_bytes(std::move(bytes)) {}
  std::string Name() const override { return m_name; }
  uint64_t Size() const override { return m_bytes.size(); }
  int64_t ModifiedSeconds() const override { return 1700000000; }
  bool Read(size_t max, std::string& into) override {
    const size_t count = std::min(max, m_bytes.size() - m_at);
    into.append(m_bytes, m_at, count);
    m_at += count;
    return true;
  }
  std::string ErrorText() const override { return ""; }

 private:
  std::string m_name;
  std::string m_bytes;
  size_t m_at = 0;
};

inline std::vector<std::unique_ptr<transfer::FileSource>> Sources(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::unique_ptr<transfer::FileSource>> sources;
  for (const auto& [name, bytes] : files)
    sources.push_back(std::make_unique<MemorySource>(name, bytes));
  return sources;
}

class MemorySink final : public transfer::FileSink {
 public:
  struct File {
    std::string name;
    std::string bytes;
    bool ended = false;
    bool whole = false;
  };
  std::vector<File> files;

  Begun Begin(const std::string& name, std::optional<uint64_t> /*size*/) override {
    files.push_back({name, "", false, false});
    return Begun::kWriting;
  }
  bool Write(std::string_view bytes) override {
    files.back().bytes.append(bytes);
    return true;
  }
  bool End(bool whole) override {
    files.back().ended = true;
    files.back().whole = whole;
    return true;
  }
  std::string ErrorText() const override { return ""; }
};

}  // namespace qvtest
