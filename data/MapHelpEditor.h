#pragma once
// The help editor held in memory: one text per row of HelpKeys, empty at the
// start, kept byte for byte as set. Used where no window exists: tests,
// fuzzing, batch conversions.
#include <array>
#include <string>

#include "data/HelpEditor.h"
#include "data/HelpKeys.h"

namespace sky {

class MapHelpEditor : public HelpEditor {
 public:
  // Both throw std::out_of_range for a code that names no row.
  std::string GetText(const std::string& code) const override;
  void SetText(const std::string& code, const std::string& text) override;

  // How many SetText calls have reached the texts (to see that a refused
  // operation touched none).
  int ChangeCount() const { return changes_; }

 private:
  static std::size_t RowIndex(const std::string& code);

  std::array<std::string, HelpKeyCount> texts_{};
  int changes_ = 0;
};

}  // namespace sky
