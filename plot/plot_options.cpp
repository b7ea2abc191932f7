// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_options.h"

#include <charconv>
#include <map>

#include "platform/codepage.h"

namespace plot {

namespace {

// Builds CSV text from the store. Points of the separate series are gathered in an ordered map
// keyed by sample number, so series holding the same sample share a row and the rows come out by
// ascending sample. Names and numbers are turned into text on the way, without the program's
// locale.
std::string CsvCell(const std::u16string& name) {
  std::string text = platform::EncodeUtf8(name);
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside a quoted cell is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string FormatValue(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

std::string StoreCsv(const SeriesStore& store) {
  const std::vector<Series>& all = store.All();
  struct Row {
    double seconds = 0;
    std::vector<std::string> cells;
  };
  std::map<std::int64_t, Row> rows;
  for (std::size_t s = 0; s < all.size(); ++s) {
    const PointRing& points = all[s].points;
    for (std::size_t i = 0; i < points.Size(); ++i) {
      const SeriesPoint& point = points.At(i);
      Row& row = rows[point.sample];
      row.seconds = point.seconds;
      row.cells.resize(all.size());
      // With three series and sample 7 held by the first alone, the row ends as 7,0.5,12.5,, with
      // two empty cells.
      row.cells[s] = FormatValue(point.value);
    }
  }
  std::string csv = "sample,seconds";
  for (const Series& series : all) csv += "," + CsvCell(series.name);
  csv += '\n';
  for (auto& [sample, row] : rows) {
    csv += std::to_string(sample) + "," + FormatValue(row.seconds);
    row.cells.resize(all.size());
    for (const std::string& cell : row.cells) csv += "," + cell;
    csv += '\n';
  }
  return csv;
}

}  // namespace plot
