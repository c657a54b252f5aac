#pragma once
// The polar editor: the pilot types three measured points of the glider's
// polar (airspeed, sink rate) and "Calculate" fits the three values A, B, C
// of a polar row and shows the best glide ratio. The Configuration tab gives
// it the row's values and, after Confirm, writes back what it shows.
#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "data/PolarFit.h"
#include "data/Prompter.h"

class QLabel;

namespace Ui {
class TSPolarEdit;
}

namespace sky::app {

class TSPolarEdit : public QDialog {
  Q_OBJECT

 public:
  // `prompter` shows the refusals; speedUnits (0 km/h, 1 mph) and units
  // (0 metres, 1 feet) are the settings the points are typed in.
  TSPolarEdit(Prompter& prompter, int speedUnits, int units, QWidget* parent = nullptr);
  ~TSPolarEdit() override;

  // The value labels A, B, C.
  void SetValues(const std::array<std::string, 3>& values);
  std::array<std::string, 3> Values() const;

  // Empties the six edits, shows the glide ratio of the values when all
  // three are numbers and none is "0000", and writes the units line.
  void FormShow();
  // "Calculate": checks the six edits, fits A, B, C and shows them with the
  // glide ratio. A refused entry or fit warns and changes nothing.
  void btcalcp1Click();
  // "Clear": empties the edits, the value labels and the glide ratio.
  void pnclearClick();
  void pncancelClick();
  void pnconfirmClick();

  // Sets the label to "L/D = " and the ratio, or to blanks when the polar
  // has no finite glide ratio.
  static void UpdateLDLabel(QLabel& label, const PolarCoefficients& polar);

  Ui::TSPolarEdit& Form() { return *ui_; }

 private:
  std::unique_ptr<Ui::TSPolarEdit> ui_;
  Prompter& prompter_;
  int speedUnits_;
  int units_;
};

}  // namespace sky::app
