#pragma once
// Numbers to text without any locale: the decimal separator is always "."
// and there is never a thousands separator.
#include <string>
#include <string_view>

namespace sky {

// Formats value with a digit pattern such as "0.00", "00", "00.000000",
// "#.00", "+00.00;-00.00" or "+000;-000;".
// - "0" is a digit always written, "#" a digit written only when significant;
//   the integer part has at least as many digits as it has "0"s, the decimals
//   exactly as many as the pattern has after ".", the last rounded half away
//   from zero.
// - Up to three sections separated by ";": positive, negative (written for the
//   absolute value, no automatic sign) and zero (an empty section means the
//   first). Without a negative section a negative value gets a leading "-".
// - Characters around the digits (a "+" for instance) are copied as they are.
// A value that is no finite number gives "NAN", "INF" or "-INF".
std::string FormatPattern(std::string_view pattern, double value);

// Up to `significant` significant digits, trailing zeros removed, always in
// fixed notation (never with an exponent): 45.5, -7.25, 0.000012, 100.
std::string FormatGeneral(double value, int significant = 15);

// A finite value's decimal digits as std::to_chars gives them in scientific
// notation with `significant` significant digits (7.273e+00 for 7.2729 and
// 4): the sign, the digits without the point ("7273") and the power of ten of
// the first digit (0).
struct ScientificDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};
ScientificDigits ToScientificDigits(double value, int significant);

// Fixed notation with exactly `decimals` decimals, rounded half away from zero.
std::string FormatFixed(double value, int decimals);

// The integer in decimal, filled on the left with `fill` to at least `width`
// characters; a longer number is never cut.
std::string PadNumber(long long value, std::size_t width, char fill = '0');

}  // namespace sky
