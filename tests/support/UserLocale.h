#pragma once
// A locale of the system made current for the whole C library, the way the
// window's start-up makes the user's locale current.
#include <optional>
#include <string>

#include "tests/support/VyrSim.h"

namespace sky::test {

// While it lives, every category of the C locale is `language`.UTF-8 ("de_DE",
// "tr_TR"): the system's own when it has one, else one compiled with localedef
// into a temporary folder that LOCPATH then names. `inForce` tells whether the
// locale just set behaves as the test needs. The previous locale and LOCPATH
// come back when it ends. Ok() is false, with the reason in Why(), when no
// such locale can be made.
class UserLocale {
 public:
  UserLocale(const std::string& language, bool (*inForce)());
  ~UserLocale();
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Why() const { return why_; }

 private:
  bool Use(const std::string& name, bool (*inForce)());

  TempDir dir_;
  std::string savedLocale_;
  std::optional<std::string> savedLocpath_;
  bool ok_ = false;
  std::string why_;
};

}  // namespace sky::test
