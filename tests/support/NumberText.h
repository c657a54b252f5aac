#pragma once
// Numbers written and read by the tests (and the fuzz targets) with "." as the
// decimal mark whatever the C locale says: the window tests also run under a
// decimal-comma locale, where printf, strtod and std::stod would write and
// expect ",".
#include <charconv>
#include <stdexcept>
#include <string>
#include <system_error>

namespace sky::test {

// The whole text as a number: an optional sign, digits with an optional ".",
// an optional exponent ("1.5", "-07.250000", "+3", "2e-5"). Throws
// std::invalid_argument naming the text for anything else (blanks included).
inline double ParseDouble(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes a "-" but no "+".
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
  double value = 0;
  const auto read = std::from_chars(begin, end, value);
  if (text.empty() || read.ec != std::errc() || read.ptr != end)
    throw std::invalid_argument("not a number: \"" + text + "\"");
  return value;
}

// The whole text as a decimal integer (an optional "-", then digits). Throws
// std::invalid_argument naming the text for anything else.
inline long long ParseInteger(const std::string& text) {
  long long value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size())
    throw std::invalid_argument("not a whole number: \"" + text + "\"");
  return value;
}

// As printf("%0*.*f", width, decimals, value): fixed notation with exactly
// `decimals` decimals, then zeros after the sign up to `width` characters.
inline std::string FixedText(double value, int decimals, int width = 0) {
  char buf[400];
  const auto written =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  std::string text(buf, written.ptr);
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  if (width > 0 && text.size() < static_cast<std::size_t>(width))
    text.insert(sign, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

// As printf("%.17g", value): 17 significant digits, so the text reads back as
// the same double (Python's float() included).
inline std::string RoundTripText(double value) {
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
  return std::string(buf, written.ptr);
}

}  // namespace sky::test
