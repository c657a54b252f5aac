#pragma once
// Text and number helpers shared by the file readers, the record encoders and
// the editors. Texts are byte strings; a blank is the space character only.
#include <string>
#include <string_view>
#include <vector>

namespace sky {

std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);
std::string TrimBlanks(std::string_view text);
// Removes leading carriage returns (code 13) only; a leading line feed stays.
std::string TrimLeadingCR(std::string_view text);
// Removes every occurrence of c.
std::string RemoveChar(std::string_view text, char c);
std::string RemoveBlanks(std::string_view text);
// Keeps only the digits, "." and "," of the text, in their order (signs,
// letters, blanks and degree signs are dropped).
std::string KeepNumberChars(std::string_view text);

// The program's numeric syntax: characters with codes up to 32 around the
// number are ignored; then an optional "+" or "-", digits with at most one
// "." (at least one digit before or after it), optionally "e"/"E" with an
// optional sign and at least one digit, and nothing else. A "," anywhere
// makes the text not numeric. Never consults the locale.
// ParseNumber converts such a text and throws ConversionError (naming the
// text) for any other text and for a value beyond the double range (a value
// too small for a double becomes 0).
double ParseNumber(std::string_view text);
// True when ParseNumber would convert the text.
bool IsNumeric(std::string_view text);

// As ParseNumber, but a text with no "." whose first "," is the decimal mark
// is accepted too ("45,5" gives 45.5; "12,5,1" and "1,234.5" do not convert).
double StrToFloatAnySep(std::string_view text);

// The 0-based index of the first entry equal to the text with the letters
// a-z folded to upper case (no other folding), -1 when none is.
int IndexOfText(std::string_view text, const std::vector<std::string>& list);

// a - b x q with q = a / b truncated toward zero to a 32-bit integer: the
// result has the sign of a. FloatMod(a, 0) returns a; a quotient beyond the
// 32-bit range (or a value that is no number) gives std::fmod(a, b).
double FloatMod(double a, double b);

}  // namespace sky
