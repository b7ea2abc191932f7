// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/plot_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace settings {

namespace {

constexpr std::u16string_view kOpenKey = u"OPEN";
constexpr std::u16string_view kWindowKey = u"WINDOW_LENGTH";
constexpr std::u16string_view kAutoscaleKey = u"AUTOSCALE";
constexpr std::u16string_view kYMinKey = u"Y_MIN";
constexpr std::u16string_view kYMaxKey = u"Y_MAX";
constexpr std::u16string_view kXAxisKey = u"X_AXIS";
constexpr std::u16string_view kHiddenKey = u"HIDDEN";
// The keys PlotStored looks for; a key added to PlotWrites belongs here too, or a section holding
// only that key would count as not stored.
constexpr std::u16string_view kKeys[] = {kOpenKey, kWindowKey, kAutoscaleKey, kYMinKey,
                                         kYMaxKey, kXAxisKey,  kHiddenKey};

constexpr std::u16string_view kMissing = u"\x01";  // no key holds this
// The hidden series' names, joined: a name never holds a comma (it splits values).
constexpr char16_t kNameSeparator = u',';

// The number `key` holds; false when it is missing or no finite number.
bool ReadDouble(const ProfileReader& read, std::u16string_view key, double& number) {
  const std::u16string text = read(kPlotSection, key, kMissing);
  if (text.empty() || text == kMissing || text.size() > 40) return false;
  std::string ascii;
  for (char16_t c : text) {
    // from_chars works on char, so the text is narrowed one unit at a time; anything beyond ASCII
    // could turn into a different character and is refused instead.
    if (c > 0x7F) return false;
    ascii += static_cast<char>(c);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // The whole text has to be the number, so "12abc" fails although 12 parses. from_chars also
  // accepts "inf" and "nan", which the finite check turns away. `number` is untouched on failure.
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) {
    return false;
  }
  number = value;
  return true;
}

bool ReadFlag(const ProfileReader& read, std::u16string_view key, bool fallback) {
  const std::u16string text = read(kPlotSection, key, kMissing);
  if (text == u"1") return true;
  if (text == u"0") return false;
  return fallback;
}

// Copies char by char, which is right for ASCII only; the callers pass formatted numbers.
std::u16string Widen(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

}  // namespace

plot::PlotOptions ReadPlotOptions(const ProfileReader& read) {
  plot::PlotOptions options;
  options.open = ReadFlag(read, kOpenKey, options.open);
  double number = 0;
  // Whole numbers in range only: 500.5 fails the floor test and the default length stays. The
  // range test comes before the cast because converting a double that size_t cannot hold is
  // undefined.
  if (ReadDouble(read, kWindowKey, number) && number == std::floor(number) &&
      number >= static_cast<double>(plot::kShortestWindow) &&
      number <= static_cast<double>(plot::kLongestWindow)) {
    options.windowLength = static_cast<std::size_t>(number);
  }
  options.autoscale = ReadFlag(read, kAutoscaleKey, options.autoscale);
  // Both limits are read into locals, so a bad Y_MAX cannot leave a new Y_MIN beside the default
  // Y_MAX. Equal limits are refused as well.
  double yMin = 0;
  double yMax = 0;
  // The fixed range is taken only whole and the right way round.
  if (ReadDouble(read, kYMinKey, yMin) && ReadDouble(read, kYMaxKey, yMax) && yMin < yMax &&
      std::fabs(yMin) <= plot::kLargestValue && std::fabs(yMax) <= plot::kLargestValue) {
    options.yMin = yMin;
    options.yMax = yMax;
  }
  const std::u16string axis = read(kPlotSection, kXAxisKey, kMissing);
  if (axis == u"SECONDS") options.xAxis = plot::XAxis::kSeconds;
  const std::u16string hidden = read(kPlotSection, kHiddenKey, kMissing);
  if (hidden != kMissing) {
    std::u16string_view rest = hidden;
    while (!rest.empty()) {
      const size_t comma = rest.find(kNameSeparator);
      const std::u16string_view name = rest.substr(0, comma);
      // Empty names are skipped: "a,,b" gives a and b.
      if (!name.empty()) options.hidden.emplace_back(name);
      // Leave before remove_prefix: npos + 1 wraps to 0, which would remove nothing and add the
      // last name forever.
      if (comma == std::u16string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return options;
}

bool PlotStored(const ProfileReader& read) {
  return std::any_of(std::begin(kKeys), std::end(kKeys), [&read](std::u16string_view key) {
    return read(kPlotSection, key, kMissing) != kMissing;
  });
}

std::vector<ProfileWrite> PlotWrites(const plot::PlotOptions& options, bool stored) {
  // `stored` matters when the options are back at their defaults: without the writes, the file
  // would keep the older values and the next start would load them.
  if (!stored && options == plot::PlotOptions{}) return {};
  const std::u16string section(kPlotSection);
  auto write = [&section](std::u16string_view key, std::u16string value) {
    return ProfileWrite{section, std::u16string(key), std::move(value)};
  };
  std::u16string hidden;
  for (const std::u16string& name : options.hidden) {
    if (!hidden.empty()) hidden += kNameSeparator;
    hidden += name;
  }
  return {write(kOpenKey, options.open ? u"1" : u"0"),
          write(kWindowKey, Widen(std::to_string(options.windowLength))),
          write(kAutoscaleKey, options.autoscale ? u"1" : u"0"),
          write(kYMinKey, Widen(plot::FormatValue(options.yMin))),
          write(kYMaxKey, Widen(plot::FormatValue(options.yMax))),
          write(kXAxisKey, options.xAxis == plot::XAxis::kSeconds ? u"SECONDS" : u"SAMPLE"),
          write(kHiddenKey, hidden)};
}

}  // namespace settings
