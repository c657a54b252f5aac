#pragma once
// A locale whose decimal mark is a comma, made current for the whole C
// library the way the window's start-up makes the user's locale current.
#include <optional>
#include <string>

#include "tests/support/VyrSim.h"

namespace sky::test {

// While it lives, every category of the C locale is German (decimal mark ","):
// the system's own German locale when it has one, else one compiled with
// localedef into a temporary folder that LOCPATH then names. The previous
// locale and LOCPATH come back when it ends. Ok() is false, with the reason in
// Why(), when no such locale can be made.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Why() const { return why_; }

 private:
  bool Use(const std::string& name);

  TempDir dir_;
  std::string savedLocale_;
  std::optional<std::string> savedLocpath_;
  bool ok_ = false;
  std::string why_;
};

}  // namespace sky::test
