#pragma once
// A locale whose decimal mark is a comma, made current for the whole C
// library the way the window's start-up makes the user's locale current.
#include "tests/support/UserLocale.h"

namespace sky::test {

// While it lives, every category of the C locale is German (decimal mark ",");
// see UserLocale.
class CommaDecimalLocale : public UserLocale {
 public:
  CommaDecimalLocale();
};

}  // namespace sky::test
