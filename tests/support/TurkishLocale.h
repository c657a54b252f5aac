#pragma once
// The Turkish locale, made current for the whole C library the way the
// window's start-up makes the user's locale current.
#include "tests/support/UserLocale.h"

namespace sky::test {

// While it lives, every category of the C locale is Turkish, where the C
// library's toupper('i') is "i" (the capital of "i" is the dotted "İ", which
// no single byte holds) and tolower('I') is "I"; see UserLocale.
class TurkishLocale : public UserLocale {
 public:
  TurkishLocale();
};

}  // namespace sky::test
