#pragma once
// The generated lines of the three configuration pages: one line per
// parameter row (caption, value control named after the row's code, unit
// caption), and the configuration codec's view of those controls.
//
// Values set by the program (decoding, the polar "C" button, a change of
// unit) never count as an edit; only what the user types or chooses raises
// EditingDone.
#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "data/ConfigEditor.h"
#include "data/ConfigParams.h"

class QLabel;
class QScrollArea;
class QWidget;

namespace sky::app {

class ConfigPages : public QObject, public ConfigEditor {
  Q_OBJECT

 public:
  explicit ConfigPages(QObject* parent = nullptr);

  // Builds every line, in table order, into the scroll area of its page
  // (main, advanced, variometer). The spin edits of rows in the altitude unit
  // are bounded and captioned for units (0 metres, 1 feet). Run once.
  void Build(QScrollArea* mainPage, QScrollArea* advancedPage, QScrollArea* variometerPage,
             int units);

  // Re-captions the unit labels and re-bounds the spin edits of the rows in
  // the altitude unit. The values are not converted (ChangeConfigUnits does).
  void ApplyUnits(int units);
  int Units() const { return units_; }

  // The value control of a row, by its code ignoring letter case; nullptr
  // when no row has that code.
  QWidget* FindControl(const std::string& code) const;

  // Sets a polar ("CE") row's text back to its default, as the program.
  void RestorePolarDefault(const std::string& code);

  // The codes of the polar rows whose text is not three complete numbers.
  std::string IncompletePolarCodes() const;

  // Per row (index into ConfigParams): the line, its caption and unit label.
  std::array<QWidget*, ConfigParamCount> CfgPanels{};
  std::array<QLabel*, ConfigParamCount> CfgCaptions{};
  std::array<QLabel*, ConfigParamCount> CfgUnitLabels{};

  // ConfigEditor
  double GetValue(const std::string& code) const override;
  void SetValue(const std::string& code, double value) override;
  int GetItemIndex(const std::string& code) const override;
  void SetItemIndex(const std::string& code, int index) override;
  std::string GetText(const std::string& code) const override;
  void SetText(const std::string& code, const std::string& text) override;

 signals:
  // The user changed a value control.
  void EditingDone();
  // The ".." (calculate) and "C" (clear) buttons of a polar row.
  void PolarCalcClicked(const QString& code);
  void PolarDefaultClicked(const QString& code);

 protected:
  // A wheel turn over a spin edit or list that the user has not put the
  // focus in goes on to the page, which scrolls, instead of changing the
  // value under the pointer.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Raised while the program sets a control, so no edit is reported.
  class ProgramSet {
   public:
    explicit ProgramSet(ConfigPages& pages) : pages_(pages) { ++pages_.programSets_; }
    ~ProgramSet() { --pages_.programSets_; }
    ProgramSet(const ProgramSet&) = delete;
    ProgramSet& operator=(const ProgramSet&) = delete;

   private:
    ConfigPages& pages_;
  };

  QWidget* BuildValueControl(const TConfigAddr& row, QWidget* line, int x, int units);
  void UserEdit();
  QWidget* Require(const std::string& code, std::string_view kind) const;
  std::size_t RowIndex(const std::string& code) const;

  std::array<QWidget*, ConfigParamCount> controls_{};
  int units_ = 0;
  int programSets_ = 0;
};

}  // namespace sky::app
