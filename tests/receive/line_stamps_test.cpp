// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/line_stamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

struct StampCase {
  const char* name;
  std::vector<std::u16string> batches;  // each stamped with "<n>" for batch n
  std::u16string expected;
};

TEST(LineStamperTest, StampsEachLineOnceWithTheBatchOfItsFirstCharacter) {
  const StampCase cases[] = {
      {"one line", {u"abc"}, u"<0>abc"},
      {"lines in one batch", {u"a\nb\n"}, u"<0>a\n<0>b\n"},
      {"empty lines are stamped", {u"\n\nx"}, u"<0>\n<0>\n<0>x"},
      {"a line continued keeps its stamp", {u"ab", u"c\nd"}, u"<0>abc\n<1>d"},
      {"the next line waits for its first character", {u"a\n", u"", u"b"}, u"<0>a\n<2>b"},
  };
  for (const StampCase& c : cases) {
    receive::LineStamper stamper;
    std::u16string out;
    for (size_t i = 0; i < c.batches.size(); ++i) {
      const std::u16string stamp = u"<" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u">";
      stamper.Append(c.batches[i], stamp, out);
    }
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(LineStamperTest, AnEmptiedAreaStartsALine) {
  receive::LineStamper stamper;
  std::u16string out;
  stamper.Append(u"half", u"<a>", out);
  stamper.StartLine();
  stamper.Append(u"rest", u"<b>", out);
  EXPECT_EQ(out, u"<a>half<b>rest");
}

// Sets TZ for the scope and puts the process's own back afterwards, so that
// later tests in this program see the zone they started with.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) m_old = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_old) {
      setenv("TZ", m_old->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> m_old;
};

TEST(LineStampTest, ShowsLocalTimeWithMilliseconds) {
  struct Case {
    const char* zone;  // POSIX TZ rules: no zone database needed
    long long ms;      // since the epoch
    std::u16string expected;
  };
  const Case cases[] = {
      {"UTC0", 0, u"[00:00:00.000] "},
      {"UTC0", ((12 * 60 + 34) * 60 + 56) * 1000LL + 789, u"[12:34:56.789] "},
      {"UTC0", ((23 * 60 + 59) * 60 + 59) * 1000LL + 5, u"[23:59:59.005] "},
      {"UTC0", 86400000LL * 20000 + 60 * 1000 + 40, u"[00:01:00.040] "},
      // Local time, not UTC: eight hours east, and five and a half west.
      {"CST-8", 0, u"[08:00:00.000] "},
      {"XST+5:30", 0, u"[18:30:00.000] "},
  };
  for (const Case& c : cases) {
    const ScopedTimeZone zone(c.zone);
    EXPECT_EQ(receive::LineStamp(system_clock::time_point(milliseconds(c.ms))), c.expected)
        << c.zone << " " << c.ms;
  }
}

}  // namespace
