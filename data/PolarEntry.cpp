/*
 * Turns the polar editor's six texts into measured points, and a polar row's text into and out of
 * its three value texts. FirstInvalidPolarField is to run before PolarPoints, since PolarSpeedKmh
 * throws on a speed that is no whole number. SplitPolarText and JoinPolarText pair up: a row text
 * is split at its two dots or by position, and empty parts are refilled from the row's default.
 */
#include "data/PolarEntry.h"

#include <climits>

#include "data/Errors.h"
#include "data/NumberFormat.h"
#include "data/ShownText.h"
#include "data/TextHelpers.h"

namespace sky {
namespace {

std::string_view WithoutControlChars(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// The whole number of a text: characters up to code 32 around it, an
// optional sign, digits, within the 32-bit range.
std::optional<long long> WholeNumber(std::string_view text) {
  std::string_view t = WithoutControlChars(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  long long value = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // The bound is one above INT_MAX, so "-2147483648" survives the loop and becomes INT_MIN,
    // while "2147483648" is refused once the sign is applied; the bound also keeps long digit runs
    // from overflowing.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return value;
}

// The part of a text between two positions, counted from 0; shorter or
// empty where the text ends.
std::string Part(std::string_view text, std::size_t from, std::size_t count) {
  if (from >= text.size()) return {};
  return std::string(text.substr(from, count));
}

}  // namespace

std::string PolarFieldInvalidMessage() {
  std::string text = kPolarFieldInvalidFormat;
  // Drops the placeholder, so no field name appears between its blanks.
  text.erase(text.find("%s"), 2);
  return text;
}

int FirstInvalidPolarField(const PolarEntryTexts& texts) {
  for (int i = 0; i < 6; ++i) {
    const std::string& text = i < 3 ? texts.Speeds[i] : texts.Sinks[i - 3];
    // Fields 0 to 2 are the speeds and 3 to 5 the sinks; anything not above zero is invalid.
    if (!IsNumeric(text) || !(ParseNumber(text) > 0)) return i;
  }
  return -1;
}

long long PolarSpeedKmh(std::string_view text, int speedUnits) {
  const std::optional<long long> whole = WholeNumber(text);
  if (!whole) throw ConversionError(Quoted(text) + " is not a valid integer value");
  if (speedUnits != kSpeedMph) return *whole;
  // 1.60934 = 160934 / 100000, so the product is exact in whole numbers and
  // a half is a true half.
  const long long scaled = *whole * 160934;
  long long kmh = scaled / 100000;
  long long rest = scaled % 100000;
  // Turns the truncated quotient into a floor with a remainder from 0 to 99999, so rounding works
  // the same below zero: -25 mph gives -4023350, first -40 with rest -23350, then -41 with rest
  // 76650, rounded to -40.
  if (rest < 0) {
    rest += 100000;
    --kmh;
  }
  // Above a half rounds up; an exact half rounds up only from an odd floor, so the result is the
  // even neighbour.
  if (rest > 50000 || (rest == 50000 && kmh % 2 != 0)) ++kmh;
  return kmh;
}

double PolarSinkMs(std::string_view text, int units) {
  const double sink = ParseNumber(text);
  return units == 1 ? sink * 0.3048 : sink;
}

std::array<PolarPoint, 3> PolarPoints(const PolarEntryTexts& texts, int speedUnits, int units) {
  std::array<PolarPoint, 3> points{};
  for (std::size_t i = 0; i < 3; ++i)
    points[i].SpeedKmh = PolarSpeedKmh(texts.Speeds[i], speedUnits);
  for (std::size_t i = 0; i < 3; ++i) points[i].SinkMs = PolarSinkMs(texts.Sinks[i], units);
  return points;
}

std::string PolarValueText(long long value) { return PadNumber(value, 4, '0'); }

std::array<std::string, 3> SplitPolarText(std::string_view text) {
  const std::size_t first = text.find('.');
  // Stays npos when there is no first dot, so a text without dots falls to the positional split.
  const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second != std::string_view::npos && text.find('.', second + 1) == std::string_view::npos)
    return {std::string(text.substr(0, first)),
            std::string(text.substr(first + 1, second - first - 1)),
            std::string(text.substr(second + 1))};
  // Used for any text without exactly two dots: "12.3" gives "12.3", "" and "".
  return {Part(text, 0, 4), Part(text, 5, 4), Part(text, 10, 4)};
}

std::string JoinPolarText(const std::array<std::string, 3>& values, std::string_view rowDefault) {
  const std::array<std::string, 3> defaults = SplitPolarText(rowDefault);
  std::string text;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) text += '.';
    // With the default "0905.1599.0833", the values "", "1600", "" join to "0905.1600.0833".
    text += values[i].empty() ? defaults[i] : values[i];
  }
  return text;
}

std::optional<PolarCoefficients> PolarValuesOf(const std::array<std::string, 3>& values) {
  std::array<long long, 3> v{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Each text must be a whole number within the 32-bit range; one failure refuses all three.
    const std::optional<long long> whole = WholeNumber(values[i]);
    if (!whole) return std::nullopt;
    v[i] = *whole;
  }
  return PolarCoefficients{v[0], v[1], v[2]};
}

}  // namespace sky
