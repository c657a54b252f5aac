/*
 * Makes a locale current for the whole process in the constructor and restores the previous one in
 * the destructor. It tries the installed spellings first, then compiles the locale with localedef
 * into dir_ and points LOCPATH there. Use accepts a locale only when the caller's inForce check
 * passes on it.
 */
#include "tests/support/UserLocale.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/RunTool.h"

namespace sky::test {

UserLocale::UserLocale(const std::string& language, bool (*inForce)()) {
  // The name is copied now because a later setlocale may overwrite the string it returns.
  const char* current = std::setlocale(LC_ALL, nullptr);
  savedLocale_ = current ? current : "C";
  if (const char* path = std::getenv("LOCPATH")) savedLocpath_ = path;

  // The spellings are tried in this order, and the first one that is set and passes inForce ends
  // the constructor.
  for (const std::string& name : {language + ".UTF-8", language + ".utf8", language})
    if (Use(name, inForce)) return;

  // Not installed: compile it from the locale sources (package "locales").
  const std::string out = dir_.Path() + "/" + language + ".UTF-8";
  const std::string log = dir_.Path() + "/localedef.log";
  const int status = RunTool({"localedef", "-i", language, "-f", "UTF-8", out}, log);
  // Status 1 means warnings only; the locale is written all the same.
  if (status != 0 && status != 1) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    why_ = "localedef -i " + language + " -f UTF-8 failed (status " + std::to_string(status) +
           "; is the package \"locales\" installed?): " + text.str();
    return;
  }
  ::setenv("LOCPATH", dir_.Path().c_str(), 1);
  if (!Use(language + ".UTF-8", inForce))
    why_ = "the locale compiled into " + dir_.Path() + " cannot be set or does not behave as " +
           language + " does";
}

bool UserLocale::Use(const std::string& name, bool (*inForce)()) {
  if (std::setlocale(LC_ALL, name.c_str()) == nullptr) return false;
  if (!inForce()) {
    // A locale that sets but fails the check is undone, so it does not stay in force.
    std::setlocale(LC_ALL, savedLocale_.c_str());
    return false;
  }
  ok_ = true;
  return true;
}

UserLocale::~UserLocale() {
  std::setlocale(LC_ALL, savedLocale_.c_str());
  if (savedLocpath_)
    ::setenv("LOCPATH", savedLocpath_->c_str(), 1);
  else
    ::unsetenv("LOCPATH");
}

}  // namespace sky::test
