#pragma once
// How core code asks the user something or tells of a problem without knowing
// the window. The window implements it with modal dialogs; tests answer it.
#include <string>

namespace sky {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A modal confirmation with the buttons Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // A modal warning with the single button OK.
  virtual void Warn(const std::string& message) = 0;
  // A modal error with the single button OK.
  virtual void Error(const std::string& message) = 0;
};

}  // namespace sky
