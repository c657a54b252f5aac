#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/RunTool.h"

namespace sky::test {

CommaDecimalLocale::CommaDecimalLocale() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  savedLocale_ = current ? current : "C";
  if (const char* path = std::getenv("LOCPATH")) savedLocpath_ = path;

  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
    if (Use(name)) return;

  // Not installed: compile it from the locale sources (package "locales").
  const std::string out = dir_.Path() + "/de_DE.UTF-8";
  const std::string log = dir_.Path() + "/localedef.log";
  const int status = RunTool({"localedef", "-i", "de_DE", "-f", "UTF-8", out}, log);
  // Status 1 means warnings only; the locale is written all the same.
  if (status != 0 && status != 1) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    why_ = "localedef -i de_DE -f UTF-8 failed (status " + std::to_string(status) +
           "; is the package \"locales\" installed?): " + text.str();
    return;
  }
  ::setenv("LOCPATH", dir_.Path().c_str(), 1);
  if (!Use("de_DE.UTF-8"))
    why_ = "the locale compiled into " + dir_.Path() + " cannot be set or has no comma mark";
}

bool CommaDecimalLocale::Use(const std::string& name) {
  if (std::setlocale(LC_ALL, name.c_str()) == nullptr) return false;
  const std::lconv* conv = std::localeconv();
  if (conv == nullptr || std::strcmp(conv->decimal_point, ",") != 0) {
    std::setlocale(LC_ALL, savedLocale_.c_str());
    return false;
  }
  ok_ = true;
  return true;
}

CommaDecimalLocale::~CommaDecimalLocale() {
  std::setlocale(LC_ALL, savedLocale_.c_str());
  if (savedLocpath_)
    ::setenv("LOCPATH", savedLocpath_->c_str(), 1);
  else
    ::unsetenv("LOCPATH");
}

}  // namespace sky::test
