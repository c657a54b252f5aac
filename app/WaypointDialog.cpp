#include "app/WaypointDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <algorithm>

#include "app/DialogService.h"
#include "data/WaypointGrid.h"
#include "ui_WaypointDialog.h"

namespace sky::app {

namespace {

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string Bytes(const QString& s) { return s.toUtf8().toStdString(); }

// Upper case as typed, letter by letter (a letter whose upper case is longer,
// such as "ß", stays as it is).
QString UpperCase(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = c.toUpper();
  return out;
}

void SetSpin(QSpinBox* spin, const std::string& text) {
  bool ok = false;
  const qlonglong v = Text(text).toLongLong(&ok);
  if (!ok) return;
  spin->setValue(int(std::clamp<qlonglong>(v, spin->minimum(), spin->maximum())));
}

}  // namespace

TSWaypoints::TSWaypoints(Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SWaypoints>()), prompter_(prompter) {
  ui_->setupUi(this);
  // A tool window without title-bar buttons: only its buttons close it.
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  // The items are set here: a form file drops the text of the blank item.
  for (const std::string& symbol : WaypointSymbols()) ui_->cbWpSymbol->addItem(Text(symbol));
  connect(ui_->edwpnome, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = UpperCase(text);
    if (upper == text) return;
    const int cursor = ui_->edwpnome->cursorPosition();
    ui_->edwpnome->setText(upper);
    ui_->edwpnome->setCursorPosition(cursor);
  });
  connect(ui_->pnWpUpdate, &QPushButton::clicked, this, [this] { pnWpUpdateClick(); });
  connect(ui_->pnWpAppend, &QPushButton::clicked, this, [this] { pnWpAppendClick(); });
  connect(ui_->pnWpCancel, &QPushButton::clicked, this, [this] { pnWpCancelClick(); });
  ui_->pnWpCoords->setCurrentIndex(kCoordDecimal);
  // Fixed at the size its contents ask for, also when the unit captions change.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TSWaypoints::~TSWaypoints() = default;

WaypointFields TSWaypoints::Fields() const {
  WaypointFields f;
  f.Name = Bytes(ui_->edwpnome->text());
  switch (coordFmt_) {
    case kCoordDegMin:
      f.Lat = {Bytes(ui_->edwplatgg->text()), Bytes(ui_->edwplatmmmm->text()), "",
               Bytes(ui_->edwplatc1->text())};
      f.Lon = {Bytes(ui_->edwplongg->text()), Bytes(ui_->edwplonmmmm->text()), "",
               Bytes(ui_->edwplonc1->text())};
      break;
    case kCoordDegMinSec:
      f.Lat = {Bytes(ui_->edwplatgg2->text()), Bytes(ui_->edwplatmm->text()),
               Bytes(ui_->edwplatss->text()), Bytes(ui_->edwplatc2->text())};
      f.Lon = {Bytes(ui_->edwplongg2->text()), Bytes(ui_->edwplonmm->text()),
               Bytes(ui_->edwplonss->text()), Bytes(ui_->edwplonc2->text())};
      break;
    default:
      f.Lat = {Bytes(ui_->edwplat->text()), "", "", Bytes(ui_->edwplatc->text())};
      f.Lon = {Bytes(ui_->edwplon->text()), "", "", Bytes(ui_->edwplonc->text())};
      break;
  }
  f.Alt = Bytes(ui_->edwpaltezza->text());
  f.Kind = Bytes(ui_->cbWpSymbol->currentText());
  f.Radius = std::to_string(ui_->spWpRadius->value());
  f.Near = std::to_string(ui_->spWpNear->value());
  f.Comment = Bytes(ui_->edwpnote->text());
  return f;
}

void TSWaypoints::SetFields(const WaypointFields& f) {
  ui_->edwpnome->setText(Text(f.Name));
  switch (coordFmt_) {
    case kCoordDegMin:
      ui_->edwplatgg->setText(Text(f.Lat.Deg));
      ui_->edwplatmmmm->setText(Text(f.Lat.Min));
      ui_->edwplatc1->setText(Text(f.Lat.Hemi));
      ui_->edwplongg->setText(Text(f.Lon.Deg));
      ui_->edwplonmmmm->setText(Text(f.Lon.Min));
      ui_->edwplonc1->setText(Text(f.Lon.Hemi));
      break;
    case kCoordDegMinSec:
      ui_->edwplatgg2->setText(Text(f.Lat.Deg));
      ui_->edwplatmm->setText(Text(f.Lat.Min));
      ui_->edwplatss->setText(Text(f.Lat.Sec));
      ui_->edwplatc2->setText(Text(f.Lat.Hemi));
      ui_->edwplongg2->setText(Text(f.Lon.Deg));
      ui_->edwplonmm->setText(Text(f.Lon.Min));
      ui_->edwplonss->setText(Text(f.Lon.Sec));
      ui_->edwplonc2->setText(Text(f.Lon.Hemi));
      break;
    default:
      ui_->edwplat->setText(Text(f.Lat.Deg));
      ui_->edwplatc->setText(Text(f.Lat.Hemi));
      ui_->edwplon->setText(Text(f.Lon.Deg));
      ui_->edwplonc->setText(Text(f.Lon.Hemi));
      break;
  }
  ui_->edwpaltezza->setText(Text(f.Alt));
  // A kind the choice does not offer ("Landing") shows the first item.
  ui_->cbWpSymbol->setCurrentIndex(std::max(0, ui_->cbWpSymbol->findText(Text(f.Kind))));
  SetSpin(ui_->spWpRadius, f.Radius);
  SetSpin(ui_->spWpNear, f.Near);
  ui_->edwpnote->setText(Text(f.Comment));
}

void TSWaypoints::LoadWaypoint(const WaypointRow& row, int coordFmt, int units) {
  coordFmt_ = coordFmt == kCoordDegMin || coordFmt == kCoordDegMinSec ? coordFmt : kCoordDecimal;
  units_ = units;
  chosen_ = Choice::Cancel;
  result_ = {};
  origin_.reset();
  for (QLineEdit* edit :
       {ui_->edwpnome,  ui_->edwpaltezza, ui_->edwpnote,   ui_->edwplat,     ui_->edwplatc,
        ui_->edwplon,   ui_->edwplonc,    ui_->edwplatgg,  ui_->edwplatmmmm, ui_->edwplatc1,
        ui_->edwplongg, ui_->edwplonmmmm, ui_->edwplonc1,  ui_->edwplatgg2,  ui_->edwplatmm,
        ui_->edwplatss, ui_->edwplatc2,   ui_->edwplongg2, ui_->edwplonmm,   ui_->edwplonss,
        ui_->edwplonc2})
    edit->clear();
  ui_->cbWpSymbol->setCurrentIndex(0);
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
  ui_->pnWpCoords->setCurrentIndex(coordFmt_);
  const char* captions[3] = {nullptr, nullptr, nullptr};
  if (units_ == kUnitsMetres) {
    captions[0] = "Alt. mt.";
    captions[1] = "Radius mt.";
    captions[2] = "Near mt.";
  } else if (units_ == kUnitsFeet) {
    captions[0] = "Alt. ft.";
    captions[1] = "Radius ft.";
    captions[2] = "Near ft.";
  }
  const std::pair<QLabel*, QWidget*> labelled[3] = {{ui_->lbAltezza, ui_->edwpaltezza},
                                                    {ui_->lbRadius, ui_->spWpRadius},
                                                    {ui_->lbNear, ui_->spWpNear}};
  for (int i = 0; i < 3; ++i) {
    if (captions[i] != nullptr) labelled[i].first->setText(captions[i]);
    labelled[i].second->setAccessibleName(labelled[i].first->text());
  }
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  ui_->edwpnome->setFocus();
}

QWidget* TSWaypoints::FieldWidget(WaypointField field) const {
  const bool dm = coordFmt_ == kCoordDegMin;
  const bool dms = coordFmt_ == kCoordDegMinSec;
  switch (field) {
    case WaypointField::Name:
      return ui_->edwpnome;
    case WaypointField::LatDeg:
      return dm ? ui_->edwplatgg : dms ? ui_->edwplatgg2 : ui_->edwplat;
    case WaypointField::LatMin:
      return dm ? ui_->edwplatmmmm : ui_->edwplatmm;
    case WaypointField::LatSec:
      return ui_->edwplatss;
    case WaypointField::LatHemi:
      return dm ? ui_->edwplatc1 : dms ? ui_->edwplatc2 : ui_->edwplatc;
    case WaypointField::LonDeg:
      return dm ? ui_->edwplongg : dms ? ui_->edwplongg2 : ui_->edwplon;
    case WaypointField::LonMin:
      return dm ? ui_->edwplonmmmm : ui_->edwplonmm;
    case WaypointField::LonSec:
      return ui_->edwplonss;
    case WaypointField::LonHemi:
      return dm ? ui_->edwplonc1 : dms ? ui_->edwplonc2 : ui_->edwplonc;
    case WaypointField::Alt:
      return ui_->edwpaltezza;
    case WaypointField::Radius:
      return ui_->spWpRadius;
    case WaypointField::Near:
      return ui_->spWpNear;
    case WaypointField::None:
      break;
  }
  return nullptr;
}

bool TSWaypoints::StoreWaypoint() {
  const WaypointEntry entry = StoreWaypointFields(Fields(), coordFmt_, units_, origin_);
  if (entry.Accepted) {
    result_ = entry.Row;
    return true;
  }
  prompter_.Warn(entry.Message);
  if (QWidget* w = FieldWidget(entry.Field)) {
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    if (auto* spin = qobject_cast<QSpinBox*>(w)) spin->selectAll();
  }
  return false;
}

void TSWaypoints::pnWpAppendClick() {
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
  QDialog::reject();
}

void TSWaypoints::reject() { pnWpCancelClick(); }

}  // namespace sky::app
