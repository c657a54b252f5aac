#pragma once
// What the configuration codec needs of the editor controls: get and set the
// value of the control named by a parameter code. The window implements it
// over its widgets; MapConfigEditor holds the values in memory. Both find a
// control by its code ignoring letter case.
#include <string>

namespace sky {

class ConfigEditor {
 public:
  virtual ~ConfigEditor() = default;
  virtual double GetValue(const std::string& code) const = 0;  // "SP" rows (shown value)
  virtual void SetValue(const std::string& code, double value) = 0;
  virtual int GetItemIndex(const std::string& code) const = 0;  // "CB" rows
  virtual void SetItemIndex(const std::string& code, int index) = 0;
  virtual std::string GetText(const std::string& code) const = 0;  // "CE" and "ED" rows
  virtual void SetText(const std::string& code, const std::string& text) = 0;
};

}  // namespace sky
