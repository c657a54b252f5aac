/*
 * Passes UserLocale the name de_DE and a check that the C library's current decimal point is
 * exactly ",".
 */
#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstring>

namespace sky::test {

namespace {

bool HasCommaMark() {
  const std::lconv* conv = std::localeconv();
  return conv != nullptr && std::strcmp(conv->decimal_point, ",") == 0;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() : UserLocale("de_DE", HasCommaMark) {}

}  // namespace sky::test
