// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs platform::CFile on real files, a FIFO and devices under /dev, and compares its boolean
// results and the step and errno held by Error() with the expected ones. SetUp makes a temporary
// folder before the test body and TearDown removes it. Read opens the path through a stream of its
// own, so it sees what has reached the system and nothing that CFile might still hold in memory.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/qv-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::string dir;
};

TEST_F(FileTest, OpeningCreatesOrEmptiesTheFile) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "existing file" : "new file");
    const std::string path = dir + (existed ? "/old.log" : "/new.log");
    if (existed) std::ofstream(path) << "earlier content";
    platform::CFile file;
    ASSERT_TRUE(file.OpenForWriting(path));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(Read(path), "");
    // The length 4 is given because the literal would otherwise end at its NUL and become just
    // "a".
    ASSERT_TRUE(file.Write(std::string("a\0\xFF\n", 4)));
    // Handed to the system: readable before any sync or close.
    EXPECT_EQ(Read(path), std::string("a\0\xFF\n", 4));
    EXPECT_TRUE(file.Sync());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(FileTest, WhatCannotBeOpenedIsRefused) {
  // With no reader, a non-blocking open for writing gives ENXIO at once; a blocking one would hang
  // the test here.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    int err;  // what the open's failure keeps
  } const cases[] = {
      {"missing folder", dir + "/missing/x.log", ENOENT},
      {"a folder", dir, EISDIR},
      {"a pipe nobody reads", dir + "/fifo", ENXIO},
      {"empty name", "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::CFile file;
    EXPECT_FALSE(file.OpenForWriting(c.path));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("x"));
    EXPECT_STREQ(file.Error().step, "open");
    EXPECT_EQ(file.Error().err, c.err);
  }
}

TEST_F(FileTest, FullDeviceFailsTheWrite) {
  platform::CFile file;
  ASSERT_TRUE(file.OpenForWriting("/dev/full"));
  EXPECT_FALSE(file.Error().Failed());
  EXPECT_FALSE(file.Write("line\n"));
  EXPECT_STREQ(file.Error().step, "write");
  EXPECT_EQ(file.Error().err, ENOSPC);
  // Opening again starts without a failure.
  ASSERT_TRUE(file.OpenForWriting("/dev/null"));
  EXPECT_FALSE(file.Error().Failed());
}

TEST_F(FileTest, FileEmptiedByAnotherProgramIsWrittenFromItsStart) {
  const std::string path = dir + "/emptied.log";
  platform::CFile file;
  ASSERT_TRUE(file.OpenForWriting(path));
  ASSERT_TRUE(file.Write("written before\n"));
  // The file keeps its open descriptor. A writer going by its own offset would put "after" at byte
  // 15, behind 15 zero bytes.
  ASSERT_EQ(truncate(path.c_str(), 0), 0);  // as ": > file" does
  ASSERT_TRUE(file.Write("after\n"));
  EXPECT_EQ(Read(path), "after\n") << "no hole of zeros where the old bytes were";
}

TEST_F(FileTest, DeviceWithoutSyncCountsAsSynced) {
  platform::CFile file;
  ASSERT_TRUE(file.OpenForWriting("/dev/null"));
  EXPECT_TRUE(file.Write("line\n"));
  EXPECT_TRUE(file.Sync());
}

}  // namespace
