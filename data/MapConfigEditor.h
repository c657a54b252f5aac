#pragma once
// The configuration editor held in memory: one value per parameter row, kept
// the way the window's controls keep it (spin values rounded to their
// decimals and bounded by their limits, list indices outside the items
// selecting nothing, texts of "ED" rows at most six bytes). Used where no
// window exists: tests, fuzzing, batch conversions.
#include <string>
#include <vector>

#include "data/ConfigEditor.h"
#include "data/ConfigImageCodec.h"
#include "data/ConfigParams.h"

namespace sky {

class MapConfigEditor : public ConfigEditor {
 public:
  // Every control shows its row's default, spin limits for the altitude unit
  // units (0 metres, 1 feet).
  explicit MapConfigEditor(int units = 0);

  double GetValue(const std::string& code) const override;
  void SetValue(const std::string& code, double value) override;
  int GetItemIndex(const std::string& code) const override;
  void SetItemIndex(const std::string& code, int index) override;
  std::string GetText(const std::string& code) const override;
  void SetText(const std::string& code, const std::string& text) override;

  // Re-bounds the spin controls for another altitude unit (as the window does
  // when the unit setting changes); values are re-bounded, not converted.
  void SetUnits(int units);

  // How many Set calls have reached the controls (to see that a refused
  // operation touched none).
  int ChangeCount() const { return changes_; }

 private:
  struct Control {
    const TConfigAddr* row;
    SpinLimits limits;
    int itemCount;
    double value;
    int index;
    std::string text;
  };
  // Throws std::out_of_range for an unknown code and std::logic_error when
  // the control is not of the kind asked for.
  const Control& Find(const std::string& code, std::string_view kind) const;
  Control& Find(const std::string& code, std::string_view kind);
  static double Bound(const Control& c, double value);

  std::vector<Control> controls_;
  int changes_ = 0;
};

}  // namespace sky
