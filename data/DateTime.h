#pragma once
// A calendar date and time of day in whole seconds, counted from the zero
// date-time 1899-12-30 00:00:00 (so a default DateTime formats as that date).
// No time zone is attached: flight times are UTC, NowLocal() is local time.
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

class DateTime {
 public:
  DateTime() = default;
  static DateTime FromSeconds(std::int64_t seconds_since_zero) { return DateTime(seconds_since_zero); }
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);
  // The instrument's times: seconds since the GPS epoch 1980-01-06 00:00:00.
  static DateTime FromGpsSeconds(std::uint32_t seconds);
  static DateTime GpsEpoch() { return FromGpsSeconds(0); }
  static DateTime NowLocal();

  std::int64_t Seconds() const { return seconds_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;

  DateTime operator+(std::int64_t seconds) const { return DateTime(seconds_ + seconds); }
  std::int64_t operator-(const DateTime& other) const { return seconds_ - other.seconds_; }
  auto operator<=>(const DateTime&) const = default;

  // Pattern letters (case-insensitive): yyyy, yy, mm (month), dd, hh, nn
  // (minutes), ss, and tt (hh:nn:ss). Every other character is copied.
  std::string Format(std::string_view pattern) const;
  // Short date and long time, the time left out at exactly midnight:
  // "2015-07-21 10:05:33" or "2015-07-21".
  std::string DefaultText() const;

 private:
  explicit DateTime(std::int64_t s) : seconds_(s) {}
  std::int64_t seconds_ = 0;
};

// A span of seconds as the time of day it would be ("hh:nn:ss"): whole days
// are dropped.
std::string FormatTimeOfDay(std::int64_t seconds);

}  // namespace sky
