#pragma once
// The options dialog: units, coordinate format, map URL and data folder.
// It edits a plain value; the main window stores it.
#include <QButtonGroup>
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class TSOptions;
}

namespace sky::app {

struct OptionsValues {
  std::int16_t CoordFmt = 0;
  std::int16_t Units = 0;
  std::int16_t SpeedUnits = 0;
  std::string MapURL;
  std::string KestrixPath;
};

class TSOptions : public QDialog {
  Q_OBJECT

 public:
  // Shows `current` in the controls.
  explicit TSOptions(const OptionsValues& current, QWidget* parent = nullptr);
  ~TSOptions() override;

  // The controls' values (what Confirm stores); the texts without line breaks.
  OptionsValues Values() const;
  // Accepted after Confirm, Rejected after Cancel or closing.
  bool Confirmed() const { return result() == QDialog::Accepted; }

  Ui::TSOptions& Form() { return *ui_; }

 private:
  void pnconfirmClick();
  void pncancelClick();

  std::unique_ptr<Ui::TSOptions> ui_;
  QButtonGroup coords_;
  QButtonGroup units_;
  QButtonGroup speedUnits_;
};

}  // namespace sky::app
