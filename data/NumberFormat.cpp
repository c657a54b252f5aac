/*
 * Turns doubles into text by working on decimal digit strings rather than on floating-point
 * arithmetic. FormatPattern picks one section of a pattern by the value's sign and rounded size.
 * FormatSection splits that section into literal text and placeholders, and RoundDigits rounds the
 * magnitude's std::to_chars digits by hand. FormatGeneral places the point using
 * ToScientificDigits, and FormatFixed builds a "0.00"-style pattern for FormatPattern.
 */
#include "data/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace sky {
namespace {

// The digits of |value| rounded half away from zero to `decimals` decimals:
// integer digits (no leading zeros, "0" for zero) and exactly `decimals`
// fraction digits.
struct Digits {
  std::string integer;
  std::string fraction;
  bool IsZero() const {
    return integer.find_first_not_of('0') == std::string::npos &&
           fraction.find_first_not_of('0') == std::string::npos;
  }
};

Digits RoundDigits(double value, int decimals) {
  // Enough extra digits that truncating at decimals + 1 is exact in practice.
  // to_chars writes "." whatever the C locale says (printf would write the
  // locale's mark, a comma in many).
  std::vector<char> buf(400 + decimals + 32);
  const auto written = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                     std::chars_format::fixed, decimals + 25);
  std::string text(buf.data(), written.ptr);
  const std::size_t dot = text.find('.');
  std::string integer = text.substr(0, dot);
  std::string fraction = text.substr(dot + 1);
  // The first dropped digit decides; since only the magnitude is rounded, halves go away from
  // zero.
  const bool round_up = fraction[decimals] >= '5';
  fraction.resize(decimals);
  std::string all = integer + fraction;
  // The carry runs through integer and fraction digits together: 9.96 to one decimal makes "99",
  // then "00" and, past the first digit, "100", that is 10.0.
  if (round_up) {
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        ++all[i];
        break;
      }
    }
    if (i < 0) all.insert(all.begin(), '1');
  }
  Digits d;
  d.integer = all.substr(0, all.size() - decimals);
  d.fraction = all.substr(all.size() - decimals);
  const std::size_t first = d.integer.find_first_not_of('0');
  // Leading zeros are removed, leaving "0" when nothing else is left.
  d.integer = first == std::string::npos ? "0" : d.integer.substr(first);
  return d;
}

std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = pattern.find(';', start);
    // "+000;-000;" gives "+000", "-000" and an empty third section; a pattern without ";" gives
    // one section.
    sections.push_back(pattern.substr(start, semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return sections;
}

// "." counts as a placeholder so it stays in the body, not in the prefix or suffix.
bool IsDigitChar(char c) { return c == '0' || c == '#' || c == '.'; }

std::string FormatSection(std::string_view section, double value, bool with_sign) {
  std::size_t first = 0;
  while (first < section.size() && !IsDigitChar(section[first])) ++first;
  std::size_t last = section.size();
  while (last > first && !IsDigitChar(section[last - 1])) --last;
  // "+00.00" splits into prefix "+", body "00.00" and an empty suffix.
  const std::string_view prefix = section.substr(0, first);
  const std::string_view body = section.substr(first, last - first);
  const std::string_view suffix = section.substr(last);

  const std::size_t dot = body.find('.');
  const std::string_view int_part = body.substr(0, dot);
  const std::string_view frac_part =
      dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
  std::size_t min_int = 0;
  for (char c : int_part)
    if (c == '0') ++min_int;
  std::size_t required = 0;
  for (std::size_t i = 0; i < frac_part.size(); ++i)
    if (frac_part[i] == '0') required = i + 1;
  const int decimals = static_cast<int>(frac_part.size());

  Digits d = RoundDigits(value, decimals);
  // With no "0" before the point, a zero integer part is left out: "#.00" writes 0.5 as ".50".
  std::string integer = d.integer == "0" && min_int == 0 ? "" : d.integer;
  while (integer.size() < min_int) integer.insert(integer.begin(), '0');
  std::string fraction = d.fraction;
  while (fraction.size() > required && fraction.back() == '0') fraction.pop_back();

  std::string out;
  // The sign is tested on the rounded digits, so -0.004 with "0.00" prints "0.00", not "-0.00".
  if (with_sign && value < 0 && !d.IsZero()) out += '-';
  out += prefix;
  out += integer;
  if (!fraction.empty()) out += '.' + fraction;
  if (body.empty()) out += d.integer;
  out += suffix;
  return out;
}

}  // namespace

std::string FormatPattern(std::string_view pattern, double value) {
  // No digits to write: the value's name (decoded bytes can hold such floats).
  if (!std::isfinite(value)) return FormatGeneral(value);
  const auto sections = SplitSections(pattern);
  // Which section applies is decided on the value as the first section rounds it.
  const std::string_view first = sections[0];
  const std::size_t dot = first.find('.');
  int decimals = 0;
  if (dot != std::string_view::npos) {
    for (std::size_t i = dot + 1; i < first.size() && (first[i] == '0' || first[i] == '#'); ++i)
      ++decimals;
  }
  // With "+0.0;-0.0", -0.04 rounds to zero, so the first section is used and, its digits being
  // zero, gets no "-": "+0.0".
  const bool zero = RoundDigits(value, decimals).IsZero();
  if (zero && sections.size() >= 3 && !sections[2].empty())
    return FormatSection(sections[2], value, false);
  // A negative section gets only the magnitude; -3 with "+00;-00" prints "-03" through the
  // section's own "-".
  if (!zero && value < 0 && sections.size() >= 2 && !sections[1].empty())
    return FormatSection(sections[1], value, false);
  return FormatSection(first, value, true);
}

ScientificDigits ToScientificDigits(double value, int significant) {
  char buf[64];
  const auto written =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
  const std::string_view text(buf, static_cast<std::size_t>(written.ptr - buf));
  ScientificDigits out;
  out.negative = text[0] == '-';
  const std::size_t e = text.find('e');
  // Drops the sign and the point: "-7.273e+00" leaves the digits "7273".
  for (char c : text.substr(out.negative ? 1 : 0, e - (out.negative ? 1 : 0)))
    if (c != '.') out.digits += c;
  std::size_t at = e + 1;
  if (text[at] == '+') ++at;  // from_chars takes a "-" only
  std::from_chars(text.data() + at, text.data() + text.size(), out.exponent);
  return out;
}

std::string FormatGeneral(double value, int significant) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  // Zero, negative zero included, returns early.
  if (value == 0) return "0";
  const ScientificDigits parts = ToScientificDigits(value, significant);
  const bool negative = parts.negative;
  const int exponent = parts.exponent;
  std::string mantissa = parts.digits;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::string out;
  if (exponent < 0) {
    // Exponent -5 and mantissa "12" give four zeros after "0.": "0.000012".
    out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  } else {
    const std::size_t int_digits = static_cast<std::size_t>(exponent) + 1;
    // 45.5 has exponent 1 and mantissa "455", so two integer digits give "45.5"; 100 has mantissa
    // "1", padded to "100".
    if (mantissa.size() <= int_digits) {
      out = mantissa + std::string(int_digits - mantissa.size(), '0');
    } else {
      out = mantissa.substr(0, int_digits) + "." + mantissa.substr(int_digits);
    }
  }
  return negative ? "-" + out : out;
}

std::string FormatFixed(double value, int decimals) {
  std::string pattern = "0";
  // Two decimals make "0.00"; zero or fewer make "0".
  if (decimals > 0) pattern += "." + std::string(static_cast<std::size_t>(decimals), '0');
  return FormatPattern(pattern, value);
}

std::string PadNumber(long long value, std::size_t width, char fill) {
  std::string digits = std::to_string(value);
  // 7 with width 3 gives "007"; 1234 stays whole.
  if (digits.size() < width) digits.insert(digits.begin(), width - digits.size(), fill);
  return digits;
}

}  // namespace sky
