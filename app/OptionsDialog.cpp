/*
 * Shows an OptionsValues in a fixed-size tool dialog and reads it back. The constructor numbers
 * each radio button group's buttons 0, 1, ... so that a checked id is the stored index, checks the
 * button for each current value and fills the two edits. Values turns the checked ids and edit
 * texts back into a fresh OptionsValues. Confirm and Cancel only close the dialog as Accepted or
 * Rejected, so the caller reads Values once it has closed.
 */
#include "app/OptionsDialog.h"

#include <QLineEdit>
#include <string>

#include "app/ShownText.h"
#include "ui_OptionsDialog.h"

namespace sky::app {

namespace {

// An index with no button falls back to button 0, so an out-of-range stored value such as CoordFmt
// 7 shows the first choice.
void Check(QButtonGroup& group, int index) {
  QAbstractButton* button = group.button(index);
  if (button == nullptr) button = group.button(0);
  button->setChecked(true);
}

// A line edit takes pasted line breaks as they are; the settings file holds
// one "key=value" line per key, so they are left out. An edit left as shown
// gives back the bytes it was given.
std::string OneLine(const QLineEdit* edit) {
  std::string line = StoredText(edit);
  std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
  return line;
}

// checkedId is -1 when no button is checked; that reads as index 0, the same default that Check
// falls back to.
std::int16_t Index(const QButtonGroup& group) {
  const int id = group.checkedId();
  return static_cast<std::int16_t>(id < 0 ? 0 : id);
}

}  // namespace

TSOptions::TSOptions(const OptionsValues& current, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      ui_(std::make_unique<Ui::TSOptions>()) {
  ui_->setupUi(this);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  // These ids are the values kept in OptionsValues: coordinates 0 to 2, units and speed units 0 or
  // 1.
  coords_.addButton(ui_->rgcoords0, 0);
  coords_.addButton(ui_->rgcoords1, 1);
  coords_.addButton(ui_->rgcoords2, 2);
  units_.addButton(ui_->rgunits0, 0);
  units_.addButton(ui_->rgunits1, 1);
  speedUnits_.addButton(ui_->rgspeedunits0, 0);
  speedUnits_.addButton(ui_->rgspeedunits1, 1);

  Check(coords_, current.CoordFmt);
  Check(units_, current.Units);
  Check(speedUnits_, current.SpeedUnits);
  SetStoredText(ui_->edmapurl, current.MapURL);
  SetStoredText(ui_->edkestrixpath, current.KestrixPath);

  setMinimumWidth(420);
  connect(ui_->pnconfirm, &QPushButton::clicked, this, &TSOptions::pnconfirmClick);
  connect(ui_->pncancel, &QPushButton::clicked, this, &TSOptions::pncancelClick);
  // Sized to its contents once the texts are set, then locked at that size.
  adjustSize();
  setFixedSize(size());
}

TSOptions::~TSOptions() = default;

OptionsValues TSOptions::Values() const {
  OptionsValues v;
  v.CoordFmt = Index(coords_);
  v.Units = Index(units_);
  v.SpeedUnits = Index(speedUnits_);
  v.MapURL = OneLine(ui_->edmapurl);
  v.KestrixPath = OneLine(ui_->edkestrixpath);
  return v;
}

void TSOptions::pnconfirmClick() { accept(); }

void TSOptions::pncancelClick() { reject(); }

}  // namespace sky::app
