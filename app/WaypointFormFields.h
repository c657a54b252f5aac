#pragma once
// The waypoint fields that the waypoint editor and the route point editor
// share: both forms carry the same controls under the same names (edwpnome,
// the three coordinate panels in the stacked widget pnWpCoords, edwpaltezza,
// cbWpSymbol, spWpRadius, spWpNear, edwpnote), so these work on either
// form's generated Ui class.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <algorithm>
#include <string>
#include <utility>

#include "app/ShownText.h"
#include "data/WaypointEntry.h"

namespace sky::app::waypointform {

// Upper case as typed, letter by letter (a letter whose upper case is longer,
// such as "ß", stays as it is).
inline QString UpperCase(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = c.toUpper();
  return out;
}

// A whole number into a spin box, brought within its limits; a text that is
// no whole number leaves the spin box as it was.
inline void SetSpin(QSpinBox* spin, const std::string& text) {
  bool ok = false;
  const qlonglong v = ShownText(text).toLongLong(&ok);
  if (!ok) return;
  spin->setValue(int(std::clamp<qlonglong>(v, spin->minimum(), spin->maximum())));
}

// The symbol items (set here: a form file drops the text of the blank item)
// and the name typed in upper case.
template <class Form>
void Setup(Form& ui, QDialog& dialog) {
  for (const std::string& symbol : WaypointSymbols()) ui.cbWpSymbol->addItem(ShownText(symbol));
  QLineEdit* name = ui.edwpnome;
  QObject::connect(name, &QLineEdit::textEdited, &dialog, [name](const QString& text) {
    const QString upper = UpperCase(text);
    if (upper == text) return;
    const int cursor = name->cursorPosition();
    name->setText(upper);
    name->setCursorPosition(cursor);
  });
  ui.pnWpCoords->setCurrentIndex(kCoordDecimal);
}

// Every edit of the form emptied (name, altitude, comment, the coordinates of
// every format) and the first symbol chosen; radius and near distance keep
// their values.
template <class Form>
void Clear(Form& ui) {
  for (QLineEdit* edit :
       {ui.edwpnome,  ui.edwpaltezza, ui.edwpnote,    ui.edwplat,   ui.edwplatc,  ui.edwplon,
        ui.edwplonc,  ui.edwplatgg,   ui.edwplatmmmm, ui.edwplatc1, ui.edwplongg, ui.edwplonmmmm,
        ui.edwplonc1, ui.edwplatgg2,  ui.edwplatmm,   ui.edwplatss, ui.edwplatc2, ui.edwplongg2,
        ui.edwplonmm, ui.edwplonss,   ui.edwplonc2})
    edit->clear();
  ui.cbWpSymbol->setCurrentIndex(0);
}

// The controls of the coordinate format and the others, as texts.
template <class Form>
WaypointFields Read(const Form& ui, int coordFmt) {
  WaypointFields f;
  f.Name = StoredText(ui.edwpnome);
  switch (coordFmt) {
    case kCoordDegMin:
      f.Lat = {TextBytes(ui.edwplatgg->text()), TextBytes(ui.edwplatmmmm->text()), "",
               TextBytes(ui.edwplatc1->text())};
      f.Lon = {TextBytes(ui.edwplongg->text()), TextBytes(ui.edwplonmmmm->text()), "",
               TextBytes(ui.edwplonc1->text())};
      break;
    case kCoordDegMinSec:
      f.Lat = {TextBytes(ui.edwplatgg2->text()), TextBytes(ui.edwplatmm->text()),
               TextBytes(ui.edwplatss->text()), TextBytes(ui.edwplatc2->text())};
      f.Lon = {TextBytes(ui.edwplongg2->text()), TextBytes(ui.edwplonmm->text()),
               TextBytes(ui.edwplonss->text()), TextBytes(ui.edwplonc2->text())};
      break;
    default:
      f.Lat = {TextBytes(ui.edwplat->text()), "", "", TextBytes(ui.edwplatc->text())};
      f.Lon = {TextBytes(ui.edwplon->text()), "", "", TextBytes(ui.edwplonc->text())};
      break;
  }
  f.Alt = TextBytes(ui.edwpaltezza->text());
  f.Kind = TextBytes(ui.cbWpSymbol->currentText());
  f.Radius = std::to_string(ui.spWpRadius->value());
  f.Near = std::to_string(ui.spWpNear->value());
  f.Comment = StoredText(ui.edwpnote);
  return f;
}

// Fills the controls of the coordinate format and the others. A kind the
// symbol choice does not offer ("Landing") shows the first item; a radius or
// near distance that is no whole number leaves its spin box as it was.
template <class Form>
void Write(Form& ui, int coordFmt, const WaypointFields& f) {
  SetStoredText(ui.edwpnome, f.Name);
  switch (coordFmt) {
    case kCoordDegMin:
      ui.edwplatgg->setText(ShownText(f.Lat.Deg));
      ui.edwplatmmmm->setText(ShownText(f.Lat.Min));
      ui.edwplatc1->setText(ShownText(f.Lat.Hemi));
      ui.edwplongg->setText(ShownText(f.Lon.Deg));
      ui.edwplonmmmm->setText(ShownText(f.Lon.Min));
      ui.edwplonc1->setText(ShownText(f.Lon.Hemi));
      break;
    case kCoordDegMinSec:
      ui.edwplatgg2->setText(ShownText(f.Lat.Deg));
      ui.edwplatmm->setText(ShownText(f.Lat.Min));
      ui.edwplatss->setText(ShownText(f.Lat.Sec));
      ui.edwplatc2->setText(ShownText(f.Lat.Hemi));
      ui.edwplongg2->setText(ShownText(f.Lon.Deg));
      ui.edwplonmm->setText(ShownText(f.Lon.Min));
      ui.edwplonss->setText(ShownText(f.Lon.Sec));
      ui.edwplonc2->setText(ShownText(f.Lon.Hemi));
      break;
    default:
      ui.edwplat->setText(ShownText(f.Lat.Deg));
      ui.edwplatc->setText(ShownText(f.Lat.Hemi));
      ui.edwplon->setText(ShownText(f.Lon.Deg));
      ui.edwplonc->setText(ShownText(f.Lon.Hemi));
      break;
  }
  ui.edwpaltezza->setText(ShownText(f.Alt));
  ui.cbWpSymbol->setCurrentIndex(std::max(0, ui.cbWpSymbol->findText(ShownText(f.Kind))));
  SetSpin(ui.spWpRadius, f.Radius);
  SetSpin(ui.spWpNear, f.Near);
  SetStoredText(ui.edwpnote, f.Comment);
}

// The coordinate panel of the format shown, the unit captions by the
// altitude unit ("Alt. mt.", "Radius mt.", "Near mt." or "Alt. ft.",
// "Radius ft.", "Near ft."; any other unit leaves them) and the controls
// named after their captions.
template <class Form>
void ShowFormatAndUnits(Form& ui, int coordFmt, int units) {
  ui.pnWpCoords->setCurrentIndex(coordFmt);
  const char* captions[3] = {nullptr, nullptr, nullptr};
  if (units == kUnitsMetres) {
    captions[0] = "Alt. mt.";
    captions[1] = "Radius mt.";
    captions[2] = "Near mt.";
  } else if (units == kUnitsFeet) {
    captions[0] = "Alt. ft.";
    captions[1] = "Radius ft.";
    captions[2] = "Near ft.";
  }
  const std::pair<QLabel*, QWidget*> labelled[3] = {
      {ui.lbAltezza, ui.edwpaltezza}, {ui.lbRadius, ui.spWpRadius}, {ui.lbNear, ui.spWpNear}};
  for (int i = 0; i < 3; ++i) {
    if (captions[i] != nullptr) labelled[i].first->setText(captions[i]);
    labelled[i].second->setAccessibleName(labelled[i].first->text());
  }
}

// Centres the dialog on its screen.
inline void CentreOnScreen(QDialog& dialog) {
  if (const QScreen* s = dialog.screen())
    dialog.move(s->availableGeometry().center() - dialog.rect().center());
}

// The control a refusal points at, in the coordinate format shown.
template <class Form>
QWidget* FieldWidget(const Form& ui, int coordFmt, WaypointField field) {
  const bool dm = coordFmt == kCoordDegMin;
  const bool dms = coordFmt == kCoordDegMinSec;
  switch (field) {
    case WaypointField::Name:
      return ui.edwpnome;
    case WaypointField::LatDeg:
      return dm ? ui.edwplatgg : dms ? ui.edwplatgg2 : ui.edwplat;
    case WaypointField::LatMin:
      return dm ? ui.edwplatmmmm : ui.edwplatmm;
    case WaypointField::LatSec:
      return ui.edwplatss;
    case WaypointField::LatHemi:
      return dm ? ui.edwplatc1 : dms ? ui.edwplatc2 : ui.edwplatc;
    case WaypointField::LonDeg:
      return dm ? ui.edwplongg : dms ? ui.edwplongg2 : ui.edwplon;
    case WaypointField::LonMin:
      return dm ? ui.edwplonmmmm : ui.edwplonmm;
    case WaypointField::LonSec:
      return ui.edwplonss;
    case WaypointField::LonHemi:
      return dm ? ui.edwplonc1 : dms ? ui.edwplonc2 : ui.edwplonc;
    case WaypointField::Alt:
      return ui.edwpaltezza;
    case WaypointField::Radius:
      return ui.spWpRadius;
    case WaypointField::Near:
      return ui.spWpNear;
    case WaypointField::None:
      break;
  }
  return nullptr;
}

// Puts the focus on the control a refusal points at, its text selected.
inline void FocusRefused(QWidget* w) {
  if (w == nullptr) return;
  w->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  if (auto* spin = qobject_cast<QSpinBox*>(w)) spin->selectAll();
}

}  // namespace sky::app::waypointform
