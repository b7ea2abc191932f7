// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values of up to kMaxSeries series, the last `windowLength` of each:
// memory is bounded by the window length times the series, however long a
// device prints. Labelled values go to the series of their label, whatever
// their order in a line; positional ones to the series of their position,
// named by the last line of names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plot/line_parser.h"
#include "plot/point_ring.h"

namespace plot {

inline constexpr std::size_t kShortestWindow = 50;
inline constexpr std::size_t kLongestWindow = 100000;

struct Series {
  std::u16string label;  // empty: positional
  int position = -1;     // for a positional series
  std::u16string name;   // as the legend shows it
  PointRing points;
};

class SeriesStore {
 public:
  explicit SeriesStore(std::size_t windowLength);
  // A line's values at `seconds` of a monotonic clock; a line of names
  // renames the positional series.
  void Add(const ParsedLine& line, double seconds);
  // Clamped to kShortestWindow..kLongestWindow; the newest points stay.
  void SetWindowLength(std::size_t length);
  std::size_t WindowLength() const { return m_windowLength; }
  const std::vector<Series>& All() const { return m_series; }
  // Every series and the time base gone; the names of positions stay.
  void Clear();

 private:
  Series* Find(const LineValue& value);
  std::u16string PositionName(int position) const;

  std::size_t m_windowLength;
  std::vector<Series> m_series;
  std::vector<std::u16string> m_names;  // of positional series
  std::int64_t m_nextSample = 0;
  double m_firstSeconds = 0;
};

}  // namespace plot
