// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/series_store.h"

#include <algorithm>
#include <string>

namespace plot {

// Sorts the values of parsed lines into one ring of points per series, creating a series when its
// label or position first appears. The values of a line share one sample number and one time,
// counted from the first line that brought values. Names are taken over before values, so a series
// created by the same line already gets its new name.
SeriesStore::SeriesStore(std::size_t windowLength)
    : m_windowLength(std::clamp(windowLength, kShortestWindow, kLongestWindow)) {}

std::u16string SeriesStore::PositionName(int position) const {
  if (static_cast<std::size_t>(position) < m_names.size()) return m_names[position];
  std::u16string name = u"#";
  // Position 2 without a name becomes "#3"; the digits are ASCII, so each widens to one UTF-16
  // unit.
  for (char c : std::to_string(position + 1)) name += static_cast<char16_t>(c);
  return name;
}

Series* SeriesStore::Find(const LineValue& value) {
  for (Series& series : m_series) {
    if (value.label.empty() ? series.label.empty() && series.position == value.position
                            : series.label == value.label) {
      return &series;
    }
  }
  // Series that exist still get their values when the store is full; only new ones are refused.
  if (m_series.size() == kMaxSeries) return nullptr;
  const bool positional = value.label.empty();
  m_series.push_back({value.label, positional ? value.position : -1,
                      positional ? PositionName(value.position) : value.label,
                      PointRing(m_windowLength)});
  // Valid until the next series is added, which may move the vector's elements.
  return &m_series.back();
}

void SeriesStore::Add(const ParsedLine& line, double seconds) {
  if (!line.names.empty()) {
    m_names = line.names;
    for (Series& series : m_series) {
      if (series.label.empty()) series.name = PositionName(series.position);
    }
  }
  // A line of names alone uses up no sample number and does not start the time base.
  if (line.values.empty()) return;
  if (m_nextSample == 0) m_firstSeconds = seconds;
  const SeriesPoint point{m_nextSample++, seconds - m_firstSeconds, 0};
  for (const LineValue& value : line.values) {
    Series* series = Find(value);
    if (series == nullptr) continue;
    SeriesPoint valued = point;
    valued.value = value.value;
    series->points.Push(valued);
  }
}

void SeriesStore::SetWindowLength(std::size_t length) {
  m_windowLength = std::clamp(length, kShortestWindow, kLongestWindow);
  for (Series& series : m_series) series.points.SetCapacity(m_windowLength);
}

void SeriesStore::Clear() {
  m_series.clear();
  m_nextSample = 0;
  m_firstSeconds = 0;
}

}  // namespace plot
