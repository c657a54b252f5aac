/*
 * Stores a date-time as signed seconds from 1899-12-30 and derives calendar fields on demand
 * through std::chrono. FloorDiv makes the day split correct for negative counts.
 */
#include "data/DateTime.h"

#include <chrono>
#include <ctime>

#include "data/AsciiCase.h"
#include "data/NumberFormat.h"

namespace sky {
namespace {

using namespace std::chrono;

constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 1899-12-30 to 1970-01-01.
constexpr std::int64_t kZeroToUnixDays = 25569;

// Rounds toward minus infinity: -1 / 86400 gives -1 where C++ division gives 0, so a second before
// the zero date falls on the previous day at 23:59:59.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

year_month_day Ymd(std::int64_t seconds) {
  const std::int64_t unix_days = FloorDiv(seconds, kSecondsPerDay) - kZeroToUnixDays;
  return year_month_day(sys_days(std::chrono::days(unix_days)));
}

}  // namespace

// Hour, minute and second are added as plain seconds without checks, so hour 25 rolls into the
// next day.
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  const sys_days d =
      year_month_day(std::chrono::year(year), std::chrono::month(month), std::chrono::day(day));
  const std::int64_t zero_days = d.time_since_epoch().count() + kZeroToUnixDays;
  return DateTime(zero_days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

DateTime DateTime::FromGpsSeconds(std::uint32_t seconds) {
  return FromParts(1980, 1, 6) + static_cast<std::int64_t>(seconds);
}

// localtime_r is the POSIX reentrant form and fills local instead of a shared buffer.
DateTime DateTime::NowLocal() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec);
}

// Each accessor recomputes the date from seconds_; nothing is cached.
int DateTime::Year() const { return static_cast<int>(Ymd(seconds_).year()); }
int DateTime::Month() const {
  return static_cast<int>(static_cast<unsigned>(Ymd(seconds_).month()));
}
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Ymd(seconds_).day())); }

int DateTime::Hour() const {
  // The seconds within the day come from the floored day, so they lie in 0 to 86399 even for
  // negative counts.
  return static_cast<int>((seconds_ - FloorDiv(seconds_, kSecondsPerDay) * kSecondsPerDay) / 3600);
}
int DateTime::Minute() const {
  return static_cast<int>((seconds_ - FloorDiv(seconds_, kSecondsPerDay) * kSecondsPerDay) / 60 %
                          60);
}
int DateTime::Second() const {
  return static_cast<int>((seconds_ - FloorDiv(seconds_, kSecondsPerDay) * kSecondsPerDay) % 60);
}

std::string DateTime::Format(std::string_view pattern) const {
  std::string out;
  // Compares the pattern lower-cased with the lower-case token, so "YYYY" and "yyyy" match alike.
  auto starts = [&](std::size_t i, std::string_view token) {
    if (pattern.size() - i < token.size()) return false;
    for (std::size_t k = 0; k < token.size(); ++k)
      if (AsciiLower(pattern[i + k]) != token[k]) return false;
    return true;
  };
  for (std::size_t i = 0; i < pattern.size();) {
    // The longer "yyyy" is tried before "yy"; "mm" always means month and minutes are "nn".
    if (starts(i, "yyyy")) {
      out += PadNumber(Year(), 4);
      i += 4;
    } else if (starts(i, "yy")) {
      out += PadNumber(Year() % 100, 2);
      i += 2;
    } else if (starts(i, "mm")) {
      out += PadNumber(Month(), 2);
      i += 2;
    } else if (starts(i, "dd")) {
      out += PadNumber(Day(), 2);
      i += 2;
    } else if (starts(i, "hh")) {
      out += PadNumber(Hour(), 2);
      i += 2;
    } else if (starts(i, "nn")) {
      out += PadNumber(Minute(), 2);
      i += 2;
    } else if (starts(i, "ss")) {
      out += PadNumber(Second(), 2);
      i += 2;
    } else if (starts(i, "tt")) {
      // "tt" expands through a recursive call with the time pattern.
      out += Format("hh:nn:ss");
      i += 2;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

std::string DateTime::DefaultText() const {
  if (Hour() == 0 && Minute() == 0 && Second() == 0) return Format("yyyy-mm-dd");
  return Format("yyyy-mm-dd hh:nn:ss");
}

// 90061 seconds is one day plus 3661 and gives "01:01:01".
std::string FormatTimeOfDay(std::int64_t seconds) {
  return DateTime::FromSeconds(seconds).Format("hh:nn:ss");
}

}  // namespace sky
