// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the reader read what the receive ring holds: a mark for each gather,
// with the ring's count before it. One hand-off can bring a few gathers of a
// fast stream, and each keeps its own time for the lines it begins. Guarded
// by the ring's mutex.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

struct RxReadMark {
  int offset = 0;  // the ring's count before the gather
  std::chrono::system_clock::time_point at;
};

class RxReadTimes {
 public:
  // A hand-off spans at most about four gathers; beyond this many, later
  // gathers count as read at the last mark's time.
  static constexpr int kMaxMarks = 8;

  // The first gather into an empty ring.
  void Start(std::chrono::system_clock::time_point at) {
    m_marks[0] = {0, at};
    m_nMarks = 1;
  }
  // A later gather, stored after `offset` bytes.
  void Add(int offset, std::chrono::system_clock::time_point at) {
    if (m_nMarks < kMaxMarks) m_marks[m_nMarks++] = {offset, at};
  }
  // Calls visit(from, to, at) for the part of the first `size` bytes that
  // each gather brought, in order. Bytes stored without a mark count as
  // read now.
  template <typename Visit>
  void ForEachGather(size_t size, Visit visit) const {
    if (m_nMarks == 0) {
      if (size > 0) visit(size_t{0}, size, std::chrono::system_clock::now());
      return;
    }
    for (int i = 0; i < m_nMarks; ++i) {
      const size_t from = std::min(static_cast<size_t>(m_marks[i].offset), size);
      const size_t to =
          i + 1 < m_nMarks ? std::min(static_cast<size_t>(m_marks[i + 1].offset), size) : size;
      if (from < to) visit(from, to, m_marks[i].at);
    }
  }

 private:
  std::array<RxReadMark, kMaxMarks> m_marks{};
  int m_nMarks = 0;
};
