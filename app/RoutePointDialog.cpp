/*
 * Runs the route point editor. A caller opens it through EditRoutePoint or AddWaypoint, both of
 * which go through LoadRoutePoint to reset every control, the mode, the choice and the result,
 * optionally fill from the row, and then show the editor modally. The waypoint fields are handled
 * by the shared waypointform helpers, and the point's role by four radio button groups whose
 * checked ids are the role's numbers. Append and Update accept only when StoreRoutePoint takes the
 * entry, leaving the row in result_ and the button in chosen_; every other close, Escape included,
 * records Cancel.
 */
#include "app/RoutePointDialog.h"

#include <QButtonGroup>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

#include "app/DialogService.h"
#include "app/WaypointFormFields.h"
#include "data/RouteImage.h"
#include "ui_RoutePointDialog.h"

namespace sky::app {

namespace form = waypointform;

namespace {

// A group of the form's radio buttons, numbered 0, 1, ... in item order.
QButtonGroup* Group(QDialog& dialog, std::initializer_list<QAbstractButton*> buttons) {
  // The group is a child of the dialog, which deletes it; ids follow the list order, so the first
  // button is 0.
  auto* group = new QButtonGroup(&dialog);
  int id = 0;
  for (QAbstractButton* b : buttons) group->addButton(b, id++);
  return group;
}

void Check(QButtonGroup* group, int id) {
  // An id with no button checks nothing and leaves the group as it was.
  if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

// No checked button reads as 0, the first item.
int Checked(const QButtonGroup* group) { return std::max(0, group->checkedId()); }

}  // namespace

TSRoutes::TSRoutes(Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SRoutes>()), prompter_(prompter) {
  ui_->setupUi(this);
  // A tool window without title-bar buttons: only its buttons close it.
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  form::Setup(*ui_, *this);
  type_ = Group(*this, {ui_->rbTurnpoint, ui_->rbStart, ui_->rbGoal});
  turnpointType_ = Group(*this, {ui_->rbTurnpointNormal, ui_->rbTurnpointReverse});
  startType_ = Group(*this, {ui_->rbStartOnEnter, ui_->rbStartOnExit});
  goalType_ = Group(*this, {ui_->rbGoalCylinder, ui_->rbGoalLine});
  // Only the newly checked button's toggle counts, so the page switches once per choice and not
  // again for the button that is unchecked.
  connect(type_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) rgTypeSelectionChanged();
  });
  connect(ui_->pnWpUpdate, &QPushButton::clicked, this, [this] { pnWpUpdateClick(); });
  connect(ui_->pnWpAppend, &QPushButton::clicked, this, [this] { pnWpAppendClick(); });
  connect(ui_->pnWpCancel, &QPushButton::clicked, this, [this] { pnWpCancelClick(); });
  ui_->nbTypes->setCurrentIndex(kRouteTurnpoint);
  // Fixed at the size its contents ask for, also when the unit captions change.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TSRoutes::~TSRoutes() = default;

RouteRoleChoice TSRoutes::Role() const {
  RouteRoleChoice r;
  r.Type = Checked(type_);
  r.TurnpointType = Checked(turnpointType_);
  r.StartType = Checked(startType_);
  r.GoalType = Checked(goalType_);
  r.StartHour = ui_->spRtStartHH->value();
  r.StartMinute = ui_->spRTStartMM->value();
  r.Gates = ui_->spRtStartGates->value();
  r.GateInterval = ui_->spRtStartGatesIncrement->value();
  return r;
}

void TSRoutes::SetRole(const RouteRoleChoice& r) {
  Check(type_, r.Type);
  Check(turnpointType_, r.TurnpointType);
  Check(startType_, r.StartType);
  Check(goalType_, r.GoalType);
  ui_->spRtStartHH->setValue(r.StartHour);
  ui_->spRTStartMM->setValue(r.StartMinute);
  ui_->spRtStartGates->setValue(r.Gates);
  ui_->spRtStartGatesIncrement->setValue(r.GateInterval);
  // The page is set here as well, because checking a button that is already checked emits no
  // toggle.
  rgTypeSelectionChanged();
}

RoutePointFields TSRoutes::Fields() const { return {form::Read(*ui_, coordFmt_), Role()}; }

void TSRoutes::SetFields(const RoutePointFields& f) {
  form::Write(*ui_, coordFmt_, f.Point);
  SetRole(f.Role);
}

void TSRoutes::LoadRoutePoint(const RouteRow& row, EditMode mode, int coordFmt, int units,
                              bool fill) {
  mode_ = mode;
  // Any other format is shown as decimal (for example 5 becomes kCoordDecimal), and the fields are
  // read and stored later in this same format.
  coordFmt_ = coordFmt == kCoordDegMin || coordFmt == kCoordDegMinSec ? coordFmt : kCoordDecimal;
  units_ = units;
  chosen_ = Choice::Cancel;
  result_ = {};
  // origin_ stays empty when the row is not filled.
  origin_.reset();
  // Clearing and resetting the role come before filling, so nothing from the previous point
  // survives an open without fill.
  form::Clear(*ui_);
  SetRole(RouteRoleChoice{});
  if (fill) {
    SetFields(RoutePointFieldsFromRow(row, coordFmt_, units_));
    // What the controls show now (cut, clamped, chosen) is what "left as it
    // was" means when the entry is stored.
    origin_ = RoutePointOrigin{row, Fields()};
  }
  FormShow();
}

int TSRoutes::EditRoutePoint(DialogService& dialogs, const RouteRow& row, int coordFmt, int units) {
  // An update of an unnamed row opens empty rather than filled from the row.
  LoadRoutePoint(row, EditMode::Update, coordFmt, units, !row.Point.Name.empty());
  return dialogs.Exec(*this);
}

int TSRoutes::AddWaypoint(DialogService& dialogs, const WaypointRow& waypoint, int coordFmt,
                          int units, bool appendAllowed) {
  RouteRow row;
  row.Point = waypoint;
  LoadRoutePoint(row, EditMode::Append, coordFmt, units, true);
  // Set after LoadRoutePoint, which leaves this flag as it is; Append checks it when clicked.
  SetAppendAllowed(appendAllowed);
  return dialogs.Exec(*this);
}

void TSRoutes::FormShow() {
  form::ShowFormatAndUnits(*ui_, coordFmt_, units_);
  const bool append = mode_ == EditMode::Append;
  ui_->pnWpAppend->setVisible(append);
  ui_->pnWpUpdate->setVisible(!append);
  ui_->pnWpCancel->setVisible(true);
  form::CentreOnScreen(*this);
  ui_->edwpnome->setFocus();
}

// The checked type id is used directly as the page index, so the pages must follow the buttons'
// order: turnpoint, start, goal.
void TSRoutes::rgTypeSelectionChanged() { ui_->nbTypes->setCurrentIndex(Checked(type_)); }

bool TSRoutes::StoreTurnpoint() {
  const RoutePointEntry entry = StoreRoutePoint(Fields(), coordFmt_, units_, origin_);
  if (entry.Accepted) {
    result_ = entry.Row;
    return true;
  }
  prompter_.Warn(entry.Message);
  // The field is looked up with the format shown, since each coordinate format has its own
  // coordinate edits.
  form::FocusRefused(form::FieldWidget(*ui_, coordFmt_, entry.Field));
  return false;
}

void TSRoutes::pnWpAppendClick() {
  // Each button checks the mode, so a click in the other mode does nothing.
  if (mode_ != EditMode::Append) return;
  if (!appendAllowed_) {
    prompter_.Warn(std::string(kRoutePointsLimitMessage));
    return;
  }
  if (!StoreTurnpoint()) return;
  // chosen_ is set before accept, so the caller can read it as soon as the modal run returns.
  chosen_ = Choice::Append;
  accept();
}

void TSRoutes::pnWpUpdateClick() {
  if (mode_ != EditMode::Update) return;
  if (!StoreTurnpoint()) return;
  chosen_ = Choice::Update;
  accept();
}

void TSRoutes::pnWpCancelClick() {
  chosen_ = Choice::Cancel;
  // Calls the base reject directly, because calling the overridden reject here would loop back
  // into this method.
  QDialog::reject();
}

void TSRoutes::reject() { pnWpCancelClick(); }

}  // namespace sky::app
