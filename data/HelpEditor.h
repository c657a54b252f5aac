#pragma once
// What the help image codec needs of the help edit controls: get and set the
// text of the control named by a help code ("ed" + code in the window). The
// window implements it over its edits; MapHelpEditor holds the texts in
// memory. Both find a control by its code ignoring letter case. Texts are
// byte strings: what the image holds, not necessarily UTF-8.
#include <string>

namespace sky {

class HelpEditor {
 public:
  virtual ~HelpEditor() = default;
  virtual std::string GetText(const std::string& code) const = 0;
  virtual void SetText(const std::string& code, const std::string& text) = 0;
};

}  // namespace sky
