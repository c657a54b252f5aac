/*
 * Helpers for cell text: trimming spaces and carriage returns, dropping characters, case-blind
 * list lookup, a truncating remainder and strict number parsing. ParseNumber, IsNumeric and
 * StrToFloatAnySep all go through Convert. Convert strips surrounding control bytes and blanks,
 * refuses commas and checks the syntax itself with CheckSyntax before std::from_chars produces the
 * value. The order of magnitude found by CheckSyntax decides whether a from_chars range error is
 * an underflow, read as 0, or an overflow, which is refused.
 */
#include "data/TextHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "data/AsciiCase.h"
#include "data/Errors.h"
#include "data/ShownText.h"

namespace sky {

std::string TrimLeadingBlanks(std::string_view text) {
  // Only the space character counts as a blank here; tabs are kept.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string TrimBlanks(std::string_view text) {
  return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

std::string TrimLeadingCR(std::string_view text) {
  // Only carriage returns at the start are removed; any later one is kept.
  const std::size_t first = text.find_first_not_of('\r');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string RemoveChar(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != c) out += ch;
  return out;
}

std::string RemoveBlanks(std::string_view text) { return RemoveChar(text, ' '); }

// Signs and exponent letters are dropped too: "-1,5e3" gives "1,53".
std::string KeepNumberChars(std::string_view text) {
  std::string out;
  for (char ch : text)
    if ((ch >= '0' && ch <= '9') || ch == '.' || ch == ',') out += ch;
  return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number inside the ignored characters around it, "" when there is none.
std::string_view StripControl(std::string_view text) {
  // Every byte up to 32, the space included, counts as ignorable on either side.
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

// Checks the numeric syntax. On success sets `negative`, `body` (the text
// without its sign) and `order`, the decimal exponent of the first
// significant digit (0 for 1.x, -1 for 0.1x), saturated; `zero` is set when
// every mantissa digit is 0.
struct Syntax {
  bool negative = false;
  std::string_view body;
  long long order = 0;
  bool zero = true;
};

bool CheckSyntax(std::string_view text, Syntax& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  // The sign is taken off here and applied after conversion, since std::from_chars does not accept
  // a leading '+'.
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    out.negative = text[i] == '-';
    ++i;
  }
  const std::size_t body_start = i;
  std::size_t int_digits = 0;
  long long first_significant = 0;  // position relative to the point
  bool seen_significant = false;
  while (i < n && IsDigit(text[i])) {
    if (!seen_significant && text[i] != '0') {
      seen_significant = true;
      first_significant = static_cast<long long>(int_digits);
    }
    ++int_digits;
    ++i;
  }
  std::size_t frac_digits = 0;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      if (!seen_significant && text[i] != '0') {
        seen_significant = true;
        first_significant = static_cast<long long>(int_digits + frac_digits);
      }
      ++frac_digits;
      ++i;
    }
  }
  // A sign or point without any digit, such as "-." or ".", is refused; ".5" and "5." pass.
  if (int_digits + frac_digits == 0) return false;
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exp_negative = text[i] == '-';
      ++i;
    }
    std::size_t exp_digits = 0;
    while (i < n && IsDigit(text[i])) {
      // The exponent stops growing near a billion so that it cannot overflow, while the loop still
      // consumes every digit.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++exp_digits;
      ++i;
    }
    if (exp_digits == 0) return false;
    if (exp_negative) exponent = -exponent;
  }
  // Anything left over refuses the text, so "1.5x" and "0x10" fail; "inf" and "nan" fail earlier
  // for having no digit, though from_chars would read them.
  if (i != n) return false;
  out.body = text.substr(body_start);
  // For example "0.0025e3" has one integer digit and its first significant digit at position 3, so
  // the order is 1 - 1 - 3 + 3 = 0, a value of 2.5.
  out.zero = !seen_significant;
  // A digit at position p (0 = first integer digit) has the decimal order
  // int_digits - 1 - p before the exponent is applied.
  out.order = static_cast<long long>(int_digits) - 1 - first_significant + exponent;
  return true;
}

bool Convert(std::string_view text, double& value) {
  const std::string_view number = StripControl(text);
  // A decimal comma is refused here; StrToFloatAnySep turns one into a point before calling.
  if (number.find(',') != std::string_view::npos) return false;
  Syntax syntax;
  if (!CheckSyntax(number, syntax)) return false;
  double v = 0.0;
  const auto [end, ec] =
      std::from_chars(syntax.body.data(), syntax.body.data() + syntax.body.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // "1e-400" has order -400 and reads as 0, while "1e400" has order 400 and is refused.
    if (syntax.zero || syntax.order < 0) {
      v = 0.0;  // too small for a double
    } else {
      return false;  // too large for a double
    }
  } else if (ec != std::errc() || end != syntax.body.data() + syntax.body.size()) {
    return false;
  }
  // The sign is applied after conversion, so "-0" gives negative zero.
  value = syntax.negative ? -v : v;
  return true;
}

}  // namespace

double ParseNumber(std::string_view text) {
  double value = 0.0;
  if (!Convert(text, value))
    throw ConversionError(Quoted(text) + " is not a valid floating point value");
  return value;
}

bool IsNumeric(std::string_view text) {
  double value = 0.0;
  return Convert(text, value);
}

double StrToFloatAnySep(std::string_view text) {
  std::string t(text);
  // A comma is replaced only when there is no point, and only the first one: "1,5" reads as 1.5,
  // "1.234,5" keeps its comma and is refused, and "1,2,3" becomes "1.2,3" and is refused.
  if (t.find('.') == std::string::npos) {
    const std::size_t comma = t.find(',');
    if (comma != std::string::npos) t[comma] = '.';
  }
  double value = 0.0;
  if (!Convert(t, value))
    throw ConversionError(Quoted(text) + " is not a valid floating point value");
  return value;
}

int IndexOfText(std::string_view text, const std::vector<std::string>& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (SameAsciiTextIgnoringCase(list[i], text)) return static_cast<int>(i);
  return -1;
}

double FloatMod(double a, double b) {
  // A zero divisor returns a unchanged rather than NaN.
  if (b == 0.0) return a;
  const double q = std::trunc(a / b);
  // A quotient outside int32 range goes to fmod; because the test is written negated, a NaN
  // quotient goes there too.
  if (!(q >= std::numeric_limits<std::int32_t>::min() &&
        q <= std::numeric_limits<std::int32_t>::max()))
    return std::fmod(a, b);
  // The remainder keeps the sign of a: FloatMod(-190, 360) has quotient 0 and gives -190, not 170.
  return a - b * static_cast<std::int32_t>(q);
}

}  // namespace sky
