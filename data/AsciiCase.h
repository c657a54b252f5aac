#pragma once
// Letter case and blanks by ASCII rules only. The window makes the user's
// locale current for the C library, where std::toupper('i') may well be "i"
// (Turkish) and bytes above 127 may count as letters or spaces; keys, names
// and patterns the program compares are plain ASCII and fold the same way
// everywhere.
#include <cstddef>
#include <string_view>

namespace sky {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True when a and b are equal with the letters A-Z and a-z taken as equal
// (no other folding).
constexpr bool SameAsciiTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace sky
