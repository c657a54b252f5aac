/*
 * Supplies UserLocale with "tr_TR" and a check that 'i' and 'I' fold the Turkish way.
 */
#include "tests/support/TurkishLocale.h"

#include <cctype>

namespace sky::test {

namespace {

bool FoldsTheTurkishWay() { return std::toupper('i') != 'I' && std::tolower('I') != 'i'; }

}  // namespace

TurkishLocale::TurkishLocale() : UserLocale("tr_TR", FoldsTheTurkishWay) {}

}  // namespace sky::test
