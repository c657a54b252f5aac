/*
 * Checks DateTime as a signed count of seconds from 1899-12-30 00:00:00. The tests build times
 * from calendar parts and read the parts back, build them from the instrument's unsigned seconds
 * since the GPS epoch, and format them by letter patterns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/DateTime.h"

namespace sky {
namespace {

// Seconds from the zero date-time 1899-12-30 00:00:00, worked out by hand:
// 25569 days to 1970-01-01; from there 3652 days (10 years, leap days of 1972
// and 1976) and 5 days to the GPS epoch 1980-01-06, 29226 days in all.
constexpr std::int64_t kDay = 86400;
// 25569 days from the zero date to 1970-01-01.
constexpr std::int64_t kUnixZero = 25569 * kDay;
constexpr std::int64_t kGpsEpoch = 29226 * kDay;

TEST(DateTime, SecondsFromTheZeroDate) {
  struct Case {
    int y, m, d, h, n, s;
    std::int64_t seconds;
  } const cases[] = {
      {1899, 12, 30, 0, 0, 0, 0},
      {1899, 12, 31, 0, 0, 1, kDay + 1},
      {1970, 1, 1, 0, 0, 0, kUnixZero},
      {1980, 1, 6, 0, 0, 0, kGpsEpoch},
      {1980, 1, 6, 23, 59, 59, kGpsEpoch + kDay - 1},
      {1899, 12, 29, 0, 0, 0, -kDay},
      {2000, 3, 1, 0, 0, 0, kUnixZero + 11017 * kDay},  // 10950 + 7 leap days + 31 + 29
  };
  for (const Case& c : cases) {
    const DateTime t = DateTime::FromParts(c.y, c.m, c.d, c.h, c.n, c.s);
    EXPECT_EQ(t.Seconds(), c.seconds) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(t.Year(), c.y);
    EXPECT_EQ(t.Month(), c.m);
    EXPECT_EQ(t.Day(), c.d);
    EXPECT_EQ(t.Hour(), c.h);
    EXPECT_EQ(t.Minute(), c.n);
    EXPECT_EQ(t.Second(), c.s);
  }
}

TEST(DateTime, InstrumentTimesCountFromTheGpsEpoch) {
  struct Case {
    std::uint32_t gps;
    const char* text;
  } const cases[] = {
      {0, "1980-01-06 00:00:00"},
      {86399, "1980-01-06 23:59:59"},
      {86400 * 366, "1981-01-06 00:00:00"},  // 1980 is a leap year
      // 12962 days and 83200 s.
      {1'120'000'000, "2015-07-03 23:06:40"},
      // The largest count: 49710 days and 23295 s.
      {4'294'967'295u, "2116-02-12 06:28:15"},
  };
  for (const Case& c : cases) {
    const DateTime t = DateTime::FromGpsSeconds(c.gps);
    EXPECT_EQ(t.Format("yyyy-mm-dd hh:nn:ss"), c.text) << c.gps;
    // The sum is formed in 64 bits, so the largest 32-bit count cannot overflow.
    EXPECT_EQ(t.Seconds(), kGpsEpoch + static_cast<std::int64_t>(c.gps)) << c.gps;
  }
  EXPECT_EQ(DateTime::GpsEpoch().Seconds(), kGpsEpoch);
}

TEST(DateTime, FormatPatterns) {
  const DateTime t = DateTime::FromParts(2015, 7, 21, 9, 5, 3);
  struct Case {
    const char* pattern;
    const char* text;
  } const cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2015-07-21 09:05:03"},
      {"ddmmyy", "210715"},
      {"hhnnss", "090503"},
      {"YYYYMMDD-HHNN", "20150721-0905"},
      {"dd/mm/yyyy tt", "21/07/2015 09:05:03"},
      {"x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.Format(c.pattern), c.text) << c.pattern;
  // A default DateTime is the zero date.
  EXPECT_EQ(DateTime().Format("yyyy-mm-dd"), "1899-12-30");
  EXPECT_EQ(t.DefaultText(), "2015-07-21 09:05:03");
  // A time at midnight prints without the time part.
  EXPECT_EQ(DateTime::FromParts(2015, 7, 21).DefaultText(), "2015-07-21");
  // 25 h 61 s is 90061 s. Dropping the whole day leaves 1:01:01.
  EXPECT_EQ(FormatTimeOfDay(25 * 3600 + 61), "01:01:01");  // whole days dropped
  EXPECT_EQ(FormatTimeOfDay(0), "00:00:00");
}

}  // namespace
}  // namespace sky
