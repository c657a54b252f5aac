/*
 * Drives the waypoint editor. LoadWaypoint resets the dialog's outcome and fills the form through
 * the shared waypointform helpers, and EditWaypoint then shows it modally. The Append, Update and
 * Cancel buttons decide Chosen and Result. Append and Update both pass through StoreWaypoint,
 * which checks the typed fields against the origin recorded at load. A refusal warns, focuses the
 * field at fault and leaves the dialog open with what was typed. Escape reaches the Cancel handler
 * through the overridden reject.
 */
#include "app/WaypointDialog.h"

#include <QLayout>
#include <QPushButton>

#include "app/DialogService.h"
#include "app/WaypointFormFields.h"
#include "data/WaypointGrid.h"
#include "ui_WaypointDialog.h"

namespace sky::app {

namespace form = waypointform;

TSWaypoints::TSWaypoints(Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SWaypoints>()), prompter_(prompter) {
  ui_->setupUi(this);
  // A tool window without title-bar buttons: only its buttons close it.
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  form::Setup(*ui_, *this);
  connect(ui_->pnWpUpdate, &QPushButton::clicked, this, [this] { pnWpUpdateClick(); });
  connect(ui_->pnWpAppend, &QPushButton::clicked, this, [this] { pnWpAppendClick(); });
  connect(ui_->pnWpCancel, &QPushButton::clicked, this, [this] { pnWpCancelClick(); });
  // Fixed at the size its contents ask for, also when the unit captions change.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TSWaypoints::~TSWaypoints() = default;

WaypointFields TSWaypoints::Fields() const { return form::Read(*ui_, coordFmt_); }

void TSWaypoints::SetFields(const WaypointFields& f) { form::Write(*ui_, coordFmt_, f); }

void TSWaypoints::LoadWaypoint(const WaypointRow& row, int coordFmt, int units) {
  // Any format other than degrees-minutes or degrees-minutes-seconds falls back to decimal. Only
  // the three known formats then reach the panel choice, the field reads and the refusal focus.
  coordFmt_ = coordFmt == kCoordDegMin || coordFmt == kCoordDegMinSec ? coordFmt : kCoordDecimal;
  units_ = units;
  // The previous edit's outcome is cleared, so a dialog reused for another row reports nothing
  // left over from the last one.
  chosen_ = Choice::Cancel;
  result_ = {};
  origin_.reset();
  form::Clear(*ui_);
  if (!row.Name.empty()) {
    SetFields(WaypointFieldsFromRow(row, coordFmt_, units_));
    // What the controls show now (cut, clamped, chosen) is what "left as it
    // was" means when the entry is stored.
    origin_ = WaypointOrigin{row, Fields()};
  }
  FormShow();
}

int TSWaypoints::EditWaypoint(DialogService& dialogs, const WaypointRow& row, int coordFmt,
                              int units, bool appendAllowed) {
  LoadWaypoint(row, coordFmt, units);
  SetAppendAllowed(appendAllowed);
  return dialogs.Exec(*this);
}

void TSWaypoints::ResetWaypointFields(int units) {
  for (QLineEdit* edit : {ui_->edwpnome, ui_->edwplat, ui_->edwplon, ui_->edwpnote}) edit->clear();
  ui_->edwpaltezza->setText("0");
  ui_->cbWpSymbol->setCurrentIndex(0);
  if (const auto defaults = DefaultRadiusNear(units)) {
    ui_->spWpRadius->setValue(defaults->first);
    ui_->spWpNear->setValue(defaults->second);
  }
}

void TSWaypoints::FormShow() {
  form::ShowFormatAndUnits(*ui_, coordFmt_, units_);
  form::CentreOnScreen(*this);
  ui_->edwpnome->setFocus();
}

QWidget* TSWaypoints::FieldWidget(WaypointField field) const {
  return form::FieldWidget(*ui_, coordFmt_, field);
}

bool TSWaypoints::StoreWaypoint() {
  // origin_ is empty for a row without a name, so a new waypoint is checked with nothing to
  // compare against.
  const WaypointEntry entry = StoreWaypointFields(Fields(), coordFmt_, units_, origin_);
  if (entry.Accepted) {
    result_ = entry.Row;
    return true;
  }
  prompter_.Warn(entry.Message);
  form::FocusRefused(FieldWidget(entry.Field));
  return false;
}

void TSWaypoints::pnWpAppendClick() {
  // The limit is checked before the fields, so a full list warns about the limit even when the
  // entry itself would also be refused.
  if (!appendAllowed_) {
    prompter_.Warn(kWaypointsLimitMessage);
    return;
  }
  if (!StoreWaypoint()) return;
  chosen_ = Choice::Append;
  accept();
}

void TSWaypoints::pnWpUpdateClick() {
  if (!StoreWaypoint()) return;
  chosen_ = Choice::Update;
  accept();
}

void TSWaypoints::pnWpCancelClick() {
  chosen_ = Choice::Cancel;
  // The base reject is called directly because the overridden reject calls this handler; going
  // through the override here would recurse.
  QDialog::reject();
}

void TSWaypoints::reject() { pnWpCancelClick(); }

}  // namespace sky::app
