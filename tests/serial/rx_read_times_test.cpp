// SPDX-License-Identifier: GPL-3.0-or-later
// Which part of a batch each gather brought, and when it was read.
#include "serial/rx_read_times.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;
using Part = std::tuple<size_t, size_t, long long>;  // from, to, ms since epoch

std::vector<Part> Parts(const RxReadTimes& times, size_t size) {
  std::vector<Part> parts;
  times.ForEachGather(size, [&](size_t from, size_t to, system_clock::time_point at) {
    parts.emplace_back(from, to,
                       std::chrono::duration_cast<milliseconds>(at.time_since_epoch()).count());
  });
  return parts;
}

system_clock::time_point At(long long ms) {
  return system_clock::time_point(milliseconds(ms));
}

TEST(RxReadTimesTest, SplitsABatchAtEachGather) {
  struct Case {
    const char* name;
    std::vector<int> offsets;  // the first starts the ring; its time is 1000, then +16 each
    size_t size;
    std::vector<Part> expected;
  } const cases[] = {
      {"one gather", {0}, 50, {{0, 50, 1000}}},
      {"three gathers", {0, 20, 45}, 60, {{0, 20, 1000}, {20, 45, 1016}, {45, 60, 1032}}},
      {"a gather that brought nothing", {0, 20, 20}, 30, {{0, 20, 1000}, {20, 30, 1032}}},
      {"fewer bytes taken than marked", {0, 20, 45}, 30, {{0, 20, 1000}, {20, 30, 1016}}},
      {"nothing taken", {0, 20}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RxReadTimes times;
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      const auto at = At(1000 + 16 * static_cast<long long>(i));
      if (i == 0) {
        times.Start(at);
      } else {
        times.Add(c.offsets[i], at);
      }
    }
    EXPECT_EQ(Parts(times, c.size), c.expected);
  }
}

// Gathers beyond the marks kept count as read at the last mark's time; a
// new first gather forgets the marks of the batch before.
TEST(RxReadTimesTest, KeepsAtMostItsMarksAndStartsAfresh) {
  RxReadTimes times;
  times.Start(At(0));
  for (int i = 1; i < RxReadTimes::kMaxMarks + 3; ++i) times.Add(10 * i, At(i));
  const std::vector<Part> parts = Parts(times, 1000);
  ASSERT_EQ(parts.size(), static_cast<size_t>(RxReadTimes::kMaxMarks));
  EXPECT_EQ(parts.back(),
            Part(10 * (RxReadTimes::kMaxMarks - 1), 1000, RxReadTimes::kMaxMarks - 1));

  times.Start(At(5000));
  EXPECT_EQ(Parts(times, 7), (std::vector<Part>{{0, 7, 5000}}));
}

// Bytes stored with no mark at all (before the first gather was marked)
// still come out whole, as read now.
TEST(RxReadTimesTest, UnmarkedBytesComeOutWhole) {
  const RxReadTimes times;
  const auto before = system_clock::now();
  const std::vector<Part> parts = Parts(times, 12);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(std::get<0>(parts[0]), 0u);
  EXPECT_EQ(std::get<1>(parts[0]), 12u);
  EXPECT_GE(std::get<2>(parts[0]),
            std::chrono::duration_cast<milliseconds>(before.time_since_epoch()).count());
}

}  // namespace
