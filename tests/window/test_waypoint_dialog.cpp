// The waypoint editor driven as the pilot uses it: typing in every coordinate
// format and altitude unit, Append and Update, refusals that keep the editor
// open with what was typed, and rows that come back exactly when untouched.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app/DialogService.h"
#include "app/WaypointDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowSandbox.h"

using sky::WaypointRow;
using sky::app::TSWaypoints;
using sky::test::DialogRecord;
using sky::test::ScriptedDialogs;

// Registers WaypointRow with Qt's metatype system so that a QtTest data column can hold it, as the
// "expected" column of typedWaypointIsHandedBack_data does.
Q_DECLARE_METATYPE(WaypointRow)

namespace {

// Finds a control by object name anywhere below the widget. A missing name stops the run through
// qFatal instead of returning null, so every caller can use the pointer directly and a renamed
// control fails right at the lookup.
template <class W>
W* Child(QWidget& d, const QString& name) {
  W* w = d.findChild<W*>(name);
  if (w == nullptr) qFatal("no control %s", qPrintable(name));
  return w;
}

QLineEdit* Edit(QWidget& d, const QString& name) { return Child<QLineEdit>(d, name); }

// Replaces a line edit's text by typing.
void Type(QWidget& d, const QString& name, const QString& text) {
  QLineEdit* e = Edit(d, name);
  // Focus comes first so that the key events reach the edit as a user's typing would. Selecting
  // all and then pressing Delete empties the field before the new text goes in, so a field that
  // already holds a loaded value ends up holding only what was typed.
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// Enters a whole number into a spin box as a user does: select all so that the typed digits
// replace the shown value, type them, then call interpretText. interpretText commits the text to
// the value at once, without waiting for focus to leave, so value() reads the typed number
// straight afterwards.
void TypeSpin(QWidget& d, const QString& name, int value) {
  QSpinBox* s = Child<QSpinBox>(d, name);
  s->setFocus();
  s->selectAll();
  QTest::keyClicks(s, QString::number(value));
  s->interpretText();
}

// Uses a real mouse press and release on the button, so the dialog's own click handling runs.
void Click(QWidget& d, const QString& name) {
  QTest::mouseClick(Child<QPushButton>(d, name), Qt::LeftButton);
}

// The edits of each coordinate format: latitude numbers, its letter,
// longitude numbers, its letter.
struct FormatEdits {
  // The edits appear in the order they are typed. Decimal degrees use one edit, degrees with
  // minutes use two, and degrees, minutes and seconds use three. TypeWaypoint pairs the caller's
  // i-th text with the i-th edit.
  QStringList lat;
  QString latHemi;
  QStringList lon;
  QString lonHemi;
};
// Indices 0, 1 and 2 are the coordinate format numbers given to LoadWaypoint and EditWaypoint:
// decimal degrees, degrees with decimal minutes, and degrees, minutes and seconds. The formats
// have 4, 6 and 8 edits, 18 in all, hemisphere letters included.
const FormatEdits kFormatEdits[3] = {
    {{"edwplat"}, "edwplatc", {"edwplon"}, "edwplonc"},
    {{"edwplatgg", "edwplatmmmm"}, "edwplatc1", {"edwplongg", "edwplonmmmm"}, "edwplonc1"},
    {{"edwplatgg2", "edwplatmm", "edwplatss"},
     "edwplatc2",
     {"edwplongg2", "edwplonmm", "edwplonss"},
     "edwplonc2"},
};
// Each format's panel, in the same index order as kFormatEdits. panelAndCaptionsFollowTheSettings
// expects only the panel of the current format to be visible.
const char* const kPanels[3] = {"PNLwpDDDDDD", "PNLwpDDMMMM", "PNLwpDDMMSS"};

// Flattens every edit name of the three formats into one list of 18 names, for checks that must
// cover each coordinate field.
QStringList AllCoordinateEdits() {
  QStringList all;
  for (const FormatEdits& f : kFormatEdits) all << f.lat << f.latHemi << f.lon << f.lonHemi;
  return all;
}

// A valid waypoint typed into the dialog: the coordinates in format `fmt`.
void TypeWaypoint(QWidget& d, int fmt, const QStringList& lat, const QString& latHemi,
                  const QStringList& lon, const QString& lonHemi) {
  // The name is typed in lower case. The tests expect it back as upper case padded to six
  // characters, "ABC   ".
  Type(d, "edwpnome", "abc");
  // The caller's list must have no more entries than format `fmt` has latitude edits, because
  // entry i is typed into the format's i-th edit without a bounds check.
  for (int i = 0; i < lat.size(); ++i) Type(d, kFormatEdits[fmt].lat[i], lat[i]);
  Type(d, kFormatEdits[fmt].latHemi, latHemi);
  for (int i = 0; i < lon.size(); ++i) Type(d, kFormatEdits[fmt].lon[i], lon[i]);
  Type(d, kFormatEdits[fmt].lonHemi, lonHemi);
}

// Holds values the editor's controls cannot show. "Landing" is not one of the symbol items, and a
// radius of 5 is below the metre spin box's minimum of 10. Tests use it to check that untouched
// values survive an edit.
const WaypointRow kSample{"LAN052", "45.999999",          "N",       "07.999999", "E",
                          "350.6",  "field by the river", "Landing", "5",         "100"};

}  // namespace

// Each private slot is one QtTest case. A slot ending in _data fills the rows that the case of the
// same name then runs once each, reading the columns through QFETCH.
class WaypointDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAndAccessibleNames();
  void panelAndCaptionsFollowTheSettings_data();
  void panelAndCaptionsFollowTheSettings();
  void typedWaypointIsHandedBack_data();
  void typedWaypointIsHandedBack();
  void rowShownInFeetAndDegreesMinutes();
  void untouchedRowComesBackExactly_data();
  void untouchedRowComesBackExactly();
  void distanceWithDecimalsLeftAsShown_data();
  void distanceWithDecimalsLeftAsShown();
  void refusedEntryKeepsTheEditorOpen_data();
  void refusedEntryKeepsTheEditorOpen();
  void appendRefusedAtTheListLimit();
  void cancelAndEscapeHandBackNothing();
  void emptyRowAndResetFields();
  void pastedLineBreaksAreDropped();
  void realWarningOverTheOpenEditor();
};

// Builds the editor without showing it and checks its fixed setup: title, frame buttons, captions,
// name length, symbol items, spin box ranges and starting values, and button texts and tool tips.
void WaypointDialogTest::controlsAndAccessibleNames() {
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  QCOMPARE(d.windowTitle(), QString("Waypoints"));
  // The frame has no close, minimise or maximise button, so the pilot leaves the editor only
  // through Update, Append, Cancel or Escape.
  QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
  QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
  QCOMPARE(Child<QLabel>(d, "lbwpnome")->text(), QString("Name"));
  QCOMPARE(Child<QLabel>(d, "lbAltezza")->text(), QString("Altitude"));
  QCOMPARE(Child<QLabel>(d, "lbWpSymbol")->text(), QString("Symbol"));
  QCOMPARE(Child<QLabel>(d, "lbRadius")->text(), QString("Radius"));
  QCOMPARE(Child<QLabel>(d, "lbNear")->text(), QString("Near"));
  QCOMPARE(Child<QLabel>(d, "lbwpnote")->text(), QString("Note"));
  for (const char* lb : {"lbwplat", "lbwplat1", "lbwplat2"})
    QCOMPARE(Child<QLabel>(d, lb)->text(), QString("Latitude"));
  for (const char* lb : {"lbwplon", "lbwplon1", "lbwplon2"})
    QCOMPARE(Child<QLabel>(d, lb)->text(), QString("Longitude"));
  QCOMPARE(Edit(d, "edwpnome")->maxLength(), 6);

  QComboBox* symbol = Child<QComboBox>(d, "cbWpSymbol");
  QStringList items;
  for (int i = 0; i < symbol->count(); ++i) items << symbol->itemText(i);
  // The first symbol item is a single space. A reset selects index 0, and a loaded symbol that
  // matches no item also shows index 0.
  QCOMPARE(items, (QStringList{" ", "A", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  QSpinBox* radius = Child<QSpinBox>(d, "spWpRadius");
  QCOMPARE(radius->minimum(), 10);
  QCOMPARE(radius->maximum(), 100000);
  QCOMPARE(radius->value(), 10);
  QSpinBox* near = Child<QSpinBox>(d, "spWpNear");
  QCOMPARE(near->minimum(), 0);
  QCOMPARE(near->maximum(), 10000);
  QCOMPARE(near->value(), 0);

  const std::tuple<const char*, const char*, const char*> buttons[] = {
      {"pnWpUpdate", "Update", "Save changes and exit"},
      {"pnWpAppend", "Append", "Append a new waypoint with changed data"},
      {"pnWpCancel", "Cancel", ""}};
  for (const auto& [name, text, hint] : buttons) {
    QCOMPARE(Child<QPushButton>(d, name)->text(), QString(text));
    QCOMPARE(Child<QPushButton>(d, name)->toolTip(), QString(hint));
  }

  // Every input is named for assistive technology.
  int inputs = 0;
  // findChildren also returns the line edit inside each spin box. That edit is skipped below so
  // that each spin box counts once, which lets the total of 24 catch an extra input as well as an
  // unnamed one.
  for (QWidget* w : d.findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QSpinBox*>(w) && !qobject_cast<QComboBox*>(w))
      continue;
    if (w->parent() != nullptr && qobject_cast<QSpinBox*>(w->parent())) continue;  // its editor
    ++inputs;
    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
  }
  // Name, altitude and note; 4 + 6 + 8 coordinate edits; symbol, radius, near.
  QCOMPARE(inputs, 3 + 18 + 3);
}

// Each row gives the format and unit numbers passed to LoadWaypoint, the index of the panel
// expected to be visible, and the captions expected on the altitude, radius and near labels. The
// captions also serve as the accessible names of those inputs.
void WaypointDialogTest::panelAndCaptionsFollowTheSettings_data() {
  QTest::addColumn<int>("fmt");
  QTest::addColumn<int>("units");
  QTest::addColumn<int>("panel");
  QTest::addColumn<QStringList>("captions");
  const QStringList metres{"Alt. mt.", "Radius mt.", "Near mt."};
  const QStringList feet{"Alt. ft.", "Radius ft.", "Near ft."};
  QTest::newRow("decimal, metres") << 0 << 0 << 0 << metres;
  QTest::newRow("minutes, feet") << 1 << 1 << 1 << feet;
  QTest::newRow("seconds, metres") << 2 << 0 << 2 << metres;
  // Unit 4 is neither metres (0) nor feet (1), so the captions keep their plain texts without a
  // unit.
  QTest::newRow("another unit leaves the captions")
      << 2 << 4 << 2 << QStringList{"Altitude", "Radius", "Near"};
  // Format 9 is none of the three known formats, and the decimal-degree panel is expected in its
  // place.
  QTest::newRow("another format shows decimal degrees") << 9 << 1 << 0 << feet;
}

void WaypointDialogTest::panelAndCaptionsFollowTheSettings() {
  QFETCH(int, fmt);
  QFETCH(int, units);
  QFETCH(int, panel);
  QFETCH(QStringList, captions);
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  d.LoadWaypoint(kSample, fmt, units);
  d.show();
  // isVisibleTo(&d) asks whether a panel would be visible as part of the dialog, so the check does
  // not depend on the window system having mapped the window yet.
  for (int p = 0; p < 3; ++p) QCOMPARE(Child<QWidget>(d, kPanels[p])->isVisibleTo(&d), p == panel);
  const char* labels[3] = {"lbAltezza", "lbRadius", "lbNear"};
  const char* inputs[3] = {"edwpaltezza", "spWpRadius", "spWpNear"};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(Child<QLabel>(d, labels[i])->text(), captions[i]);
    QCOMPARE(Child<QWidget>(d, inputs[i])->accessibleName(), captions[i]);
  }
  // The visible panel holds the row's coordinates.
  QCOMPARE(Edit(d, kFormatEdits[panel].lat[0])->text().isEmpty(), false);
  QCOMPARE(Edit(d, kFormatEdits[panel].latHemi)->text(), QString("N"));
}

// Each row types a new waypoint into an empty editor and presses the named button. The row sets
// the format, the unit, symbol index 1, a radius, a near distance and the note "take-off". The
// expected row has the coordinates in decimal degrees to six places and the distances in metres.
void WaypointDialogTest::typedWaypointIsHandedBack_data() {
  QTest::addColumn<int>("fmt");
  QTest::addColumn<int>("units");
  QTest::addColumn<QStringList>("lat");
  QTest::addColumn<QString>("latHemi");
  QTest::addColumn<QStringList>("lon");
  QTest::addColumn<QString>("lonHemi");
  QTest::addColumn<QString>("alt");
  QTest::addColumn<int>("radius");
  QTest::addColumn<int>("near");
  QTest::addColumn<QString>("button");
  QTest::addColumn<WaypointRow>("expected");
  QTest::newRow("decimal degrees in metres, Append")
      << 0 << 0 << QStringList{"45.5"} << "N" << QStringList{"7.25"} << "E"
      << "350.6" << 400 << 100 << "pnWpAppend"
      << WaypointRow{"ABC   ", "45.500000", "N", "07.250000", "E",
                     "351",    "take-off",  "A", "400",       "100"};
  // 45 deg 30.5 min is 45 + 30.5 / 60 = 45.508333. 1000 ft is 304.8 m, expected as 305. A 1312 ft
  // radius is 399.8976 m, expected as 400, and a 328 ft near distance is 99.9744 m, expected as
  // 100.
  QTest::newRow("degrees and minutes in feet, Update")
      << 1 << 1 << QStringList{"45", "30.5"} << "S" << QStringList{"7", "15"} << "W"
      << "1000" << 1312 << 328 << "pnWpUpdate"
      << WaypointRow{"ABC   ", "45.508333", "S", "07.250000", "W",
                     "305",    "take-off",  "A", "400",       "100"};
  // 45 deg 30 min 15.5 s is 45 + 0.5 + 15.5 / 3600 = 45.504306, and 7 deg 5 min 30 s is 7.091667.
  // A negative altitude is accepted. 65535 and 10000 lie inside the ranges of 10 to 100000 and 0
  // to 10000.
  QTest::newRow("degrees, minutes and seconds in metres, Append")
      << 2 << 0 << QStringList{"45", "30", "15.5"} << "N" << QStringList{"7", "5", "30"} << "W"
      << "-12" << 65535 << 10000 << "pnWpAppend"
      << WaypointRow{"ABC   ", "45.504306", "N", "07.091667", "W",
                     "-12",    "take-off",  "A", "65535",     "10000"};
  // The limits 0 N and 180 E are accepted, and a three-digit longitude keeps all its digits. 625
  // ft is 190.5 m, expected as 190. The 1875 ft radius is 571.5 m, expected as 572.
  QTest::newRow("degrees, minutes and seconds in feet, Update")
      << 2 << 1 << QStringList{"0", "0", "0"} << "N" << QStringList{"180", "0", "0"} << "E"
      << "625" << 1875 << 0 << "pnWpUpdate"
      << WaypointRow{"ABC   ", "00.000000", "N", "180.000000", "E",
                     "190",    "take-off",  "A", "572",        "0"};
}

void WaypointDialogTest::typedWaypointIsHandedBack() {
  QFETCH(int, fmt);
  QFETCH(int, units);
  QFETCH(QStringList, lat);
  QFETCH(QString, latHemi);
  QFETCH(QStringList, lon);
  QFETCH(QString, lonHemi);
  QFETCH(QString, alt);
  QFETCH(int, radius);
  QFETCH(int, near);
  QFETCH(QString, button);
  QFETCH(WaypointRow, expected);
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  QString nameShown;
  // The queued script receives the editor as a QDialog when EditWaypoint opens it. It drives the
  // controls, and its return value stands for the dialog's result.
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    TypeWaypoint(dlg, fmt, lat, latHemi, lon, lonHemi);
    // The name is read after typing but before the button is pressed. This shows that the edit
    // already displays the typed lower case as upper case.
    nameShown = Edit(dlg, "edwpnome")->text();
    Type(dlg, "edwpaltezza", alt);
    // Index 1 is the "A" symbol, which is why every expected row carries "A".
    Child<QComboBox>(dlg, "cbWpSymbol")->setCurrentIndex(1);
    TypeSpin(dlg, "spWpRadius", radius);
    TypeSpin(dlg, "spWpNear", near);
    Type(dlg, "edwpnote", "take-off");
    Click(dlg, button);
    return dlg.result();
  });
  // An empty row: a new waypoint.
  const int result = d.EditWaypoint(dialogs, WaypointRow{}, fmt, units, true);
  QCOMPARE(result, int(QDialog::Accepted));
  QCOMPARE(nameShown, QString("ABC"));  // upper case as typed
  QCOMPARE(d.Chosen(),
           button == "pnWpAppend" ? TSWaypoints::Choice::Append : TSWaypoints::Choice::Update);
  QCOMPARE(d.Result(), expected);
  // An accepted editor must have closed itself. Valid input must raise no warning and bring up no
  // dialog that was not scripted.
  QVERIFY(!d.isVisible());
  QVERIFY(dialogs.Texts(DialogRecord::Kind::Warning).empty());
  QVERIFY(dialogs.Unexpected().empty());
}

// Loads a row in degrees with minutes and in feet. 45.5 S shows as 45 deg 30.00 min. 7.26 W shows
// as 07 deg and 0.26 x 60 = 15.60 min. 1000 m is 1000 / 0.3048 = 3280.8, shown as 3281 ft. The 400
// m radius shows as 1312 ft and the 100 m near distance as 328 ft.
void WaypointDialogTest::rowShownInFeetAndDegreesMinutes() {
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  const WaypointRow row{"ABC   ", "45.500000", "S", "07.260000", "W",
                        "1000",   "the hill",  "3", "400",       "100"};
  d.LoadWaypoint(row, 1, 1);
  // The name is shown with its trailing padding, exactly as it is stored in the row.
  QCOMPARE(Edit(d, "edwpnome")->text(), QString("ABC   "));
  QCOMPARE(Edit(d, "edwplatgg")->text(), QString("45"));
  QCOMPARE(Edit(d, "edwplatmmmm")->text(), QString("30.00"));
  QCOMPARE(Edit(d, "edwplatc1")->text(), QString("S"));
  QCOMPARE(Edit(d, "edwplongg")->text(), QString("07"));
  QCOMPARE(Edit(d, "edwplonmmmm")->text(), QString("15.60"));
  QCOMPARE(Edit(d, "edwplonc1")->text(), QString("W"));
  QCOMPARE(Edit(d, "edwpaltezza")->text(), QString("3281"));
  QCOMPARE(Child<QSpinBox>(d, "spWpRadius")->value(), 1312);
  QCOMPARE(Child<QSpinBox>(d, "spWpNear")->value(), 328);
  QCOMPARE(Child<QComboBox>(d, "cbWpSymbol")->currentText(), QString("3"));
  QCOMPARE(Edit(d, "edwpnote")->text(), QString("the hill"));
  // The other formats' edits stay empty.
  for (const QString& name : AllCoordinateEdits())
    if (!kFormatEdits[1].lat.contains(name) && !kFormatEdits[1].lon.contains(name) &&
        name != "edwplatc1" && name != "edwplonc1")
      QVERIFY2(Edit(d, name)->text().isEmpty(), qPrintable(name));
}

// Twelve rows: three coordinate formats, times metres and feet, times the two buttons that accept.
void WaypointDialogTest::untouchedRowComesBackExactly_data() {
  QTest::addColumn<int>("fmt");
  QTest::addColumn<int>("units");
  QTest::addColumn<QString>("button");
  for (int fmt = 0; fmt < 3; ++fmt)
    for (int units = 0; units < 2; ++units)
      for (const char* button : {"pnWpUpdate", "pnWpAppend"})
        QTest::addRow("format %d, units %d, %s", fmt, units, button) << fmt << units << button;
}

void WaypointDialogTest::untouchedRowComesBackExactly() {
  QFETCH(int, fmt);
  QFETCH(int, units);
  QFETCH(QString, button);
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  bool shownAsControlsCan = false;
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    // What the controls can show: a radius of 5 m is 16 ft, but below the
    // spin box's minimum of 10 in metres; no "Landing" among the symbols.
    shownAsControlsCan = Child<QSpinBox>(dlg, "spWpRadius")->value() == (units == 1 ? 16 : 10) &&
                         Child<QComboBox>(dlg, "cbWpSymbol")->currentIndex() == 0;
    Click(dlg, button);
    return dlg.result();
  });
  QCOMPARE(d.EditWaypoint(dialogs, kSample, fmt, units, true), int(QDialog::Accepted));
  QVERIFY(shownAsControlsCan);
  // The radius and symbol controls show values other than the row's, yet accepting without
  // touching them hands back kSample unchanged. A cell is therefore rewritten only when its
  // control was changed, for Update and Append alike.
  QCOMPARE(d.Result(), kSample);

  // Changing the name alone changes the name alone.
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    // Only the name edit is touched. The result differs from kSample in the name alone,
    // upper-cased to "LAN053".
    Type(dlg, "edwpnome", "lan053");
    Click(dlg, button);
    return dlg.result();
  });
  QCOMPARE(d.EditWaypoint(dialogs, kSample, fmt, units, true), int(QDialog::Accepted));
  WaypointRow renamed = kSample;
  renamed.Name = "LAN053";
  QCOMPARE(d.Result(), renamed);
}

// Columns: the unit, the spin box that gets the decimal distance, the cell's text, the whole
// number the spin box should show, the value typed over it (-1 for none), the button, and the cell
// text expected back.
void WaypointDialogTest::distanceWithDecimalsLeftAsShown_data() {
  QTest::addColumn<int>("units");
  QTest::addColumn<QString>("spin");
  QTest::addColumn<QString>("cell");
  QTest::addColumn<int>("shown");  // rounded, in feet cell / 0.3048 rounded, at least the minimum
  QTest::addColumn<int>("typed");  // -1: left as shown
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("stored");
  // In metres, 1.7 shows as 2. In feet, 1.7 / 0.3048 = 5.58, shown as 6. Either way the cell keeps
  // "1.7" when the spin box is left alone.
  QTest::newRow("near 1.7 m left, metres") << 0 << "spWpNear"
                                           << "1.7" << 2 << -1 << "pnWpUpdate"
                                           << "1.7";
  QTest::newRow("near 1.7 m left, feet") << 1 << "spWpNear"
                                         << "1.7" << 6 << -1 << "pnWpUpdate"
                                         << "1.7";
  QTest::newRow("near 1.7 m left, Append") << 0 << "spWpNear"
                                           << "1.7" << 2 << -1 << "pnWpAppend"
                                           << "1.7";
  // As a radius, 1.7 lies below the spin box's minimum and shows as 10 in both units. A 400.7 m
  // radius is 1314.6 ft, shown as 1315.
  QTest::newRow("radius 1.7 m left, metres") << 0 << "spWpRadius"
                                             << "1.7" << 10 << -1 << "pnWpUpdate"
                                             << "1.7";
  QTest::newRow("radius 1.7 m left, feet") << 1 << "spWpRadius"
                                           << "1.7" << 10 << -1 << "pnWpUpdate"
                                           << "1.7";
  QTest::newRow("radius 400.7 m left, feet") << 1 << "spWpRadius"
                                             << "400.7" << 1315 << -1 << "pnWpUpdate"
                                             << "400.7";
  // Typing a value, even the one already shown, replaces the decimal cell with the typed whole
  // number in metres.
  QTest::newRow("near changed, metres") << 0 << "spWpNear"
                                        << "1.7" << 2 << 3 << "pnWpUpdate"
                                        << "3";
  // 10 ft = 3.048 m
  QTest::newRow("near changed, feet") << 1 << "spWpNear"
                                      << "1.7" << 6 << 10 << "pnWpUpdate"
                                      << "3";
  QTest::newRow("radius changed, metres") << 0 << "spWpRadius"
                                          << "1.7" << 10 << 50 << "pnWpUpdate"
                                          << "50";
  // 1312 ft = 399.8976 m
  QTest::newRow("radius changed, feet") << 1 << "spWpRadius"
                                        << "400.7" << 1315 << 1312 << "pnWpAppend"
                                        << "400";
}

// A radius or near distance with decimals (a file edited elsewhere) shows as
// a whole number; left as shown it keeps its cell, changed it is stored in
// whole metres. The other distance stays as it was.
void WaypointDialogTest::distanceWithDecimalsLeftAsShown() {
  QFETCH(int, units);
  QFETCH(QString, spin);
  QFETCH(QString, cell);
  QFETCH(int, shown);
  QFETCH(int, typed);
  QFETCH(QString, button);
  QFETCH(QString, stored);
  WaypointRow row = kSample;
  // A reference to whichever distance cell is under test, so that one assignment below sets either
  // Near or Radius in the row.
  std::string& distance = spin == "spWpNear" ? row.Near : row.Radius;
  distance = cell.toStdString();
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  int shownValue = -1;
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    shownValue = Child<QSpinBox>(dlg, spin)->value();
    if (typed >= 0) TypeSpin(dlg, spin, typed);
    Click(dlg, button);
    return dlg.result();
  });
  // Format 0 and an allowed Append are used throughout. Only the unit, the distance and the button
  // vary.
  QCOMPARE(d.EditWaypoint(dialogs, row, 0, units, true), int(QDialog::Accepted));
  QCOMPARE(shownValue, shown);
  WaypointRow expected = row;
  (spin == "spWpNear" ? expected.Near : expected.Radius) = stored.toStdString();
  QCOMPARE(d.Result(), expected);
  QVERIFY(dialogs.Texts(DialogRecord::Kind::Warning).empty());
}

// Each row types a valid waypoint in format `fmt`, then overwrites one field with the refused
// text. `message` is the one warning expected. The good text is typed afterwards so that the
// editor can accept.
void WaypointDialogTest::refusedEntryKeepsTheEditorOpen_data() {
  QTest::addColumn<int>("fmt");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("bad");
  QTest::addColumn<QString>("good");
  QTest::addColumn<QString>("message");
  QTest::newRow("latitude over 90") << 0 << "edwplat"
                                    << "95"
                                    << "45.5"
                                    << "The latitude can not be over 90 degrees.";
  // The hemisphere letter is not upper-cased as the name is: "n" is refused.
  QTest::newRow("lower-case letter") << 0 << "edwplatc"
                                     << "n"
                                     << "N"
                                     << "The coordinate fields are not valid.";
  // An empty name is refused. The editor must still hold the coordinates and altitude typed before
  // the refusal.
  QTest::newRow("empty name") << 1 << "edwpnome"
                              << ""
                              << "ABC"
                              << "The waypoints name fields can not be empty.";
  QTest::newRow("signed degrees")
      << 1 << "edwplongg"
      << "-7"
      << "7"
      << "The coordinate fields can not carry a sign: the letters N, S, E and W give the "
         "hemisphere.";
  QTest::newRow("minutes over 60") << 1 << "edwplatmmmm"
                                   << "61"
                                   << "30"
                                   << "The minutes and seconds fields can not be over 60.";
  QTest::newRow("seconds over 60") << 2 << "edwplonss"
                                   << "60.5"
                                   << "0"
                                   << "The minutes and seconds fields can not be over 60.";
  // In the seconds format the minutes edit takes whole numbers only. 30.5 gets the non-numeric
  // message, not the over-60 one.
  QTest::newRow("decimal minutes in seconds format")
      << 2 << "edwplatmm"
      << "30.5"
      << "30"
      << "The waypoints altitude or coordinate fields can not be empty or non numeric.";
  QTest::newRow("longitude over 180") << 2 << "edwplongg2"
                                      << "181"
                                      << "7"
                                      << "The longitude can not be over 180 degrees.";
  // 40000 lies above the upper limit of 32767 named in the message.
  QTest::newRow("altitude out of range")
      << 0 << "edwpaltezza"
      << "40000"
      << "1200"
      << "The waypoints altitude must lie between -32768 and 32767 meters.";
}

void WaypointDialogTest::refusedEntryKeepsTheEditorOpen() {
  QFETCH(int, fmt);
  QFETCH(QString, field);
  QFETCH(QString, bad);
  QFETCH(QString, good);
  QFETCH(QString, message);
  // Valid coordinates for each format, indexed by `fmt`: 45.5 N and 7.25 E written in each of the
  // three ways.
  const QStringList lat[3] = {{"45.5"}, {"45", "30"}, {"45", "30", "0"}};
  const QStringList lon[3] = {{"7.25"}, {"7", "15"}, {"7", "15", "0"}};
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  bool open = false, kept = false, focused = false;
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    TypeWaypoint(dlg, fmt, lat[fmt], "N", lon[fmt], "E");
    Type(dlg, "edwpaltezza", "1200");
    Type(dlg, field, bad);
    Click(dlg, "pnWpUpdate");
    // A QDialog's result starts as Rejected, so Rejected together with the editor still being
    // visible shows that the refused click did not accept it.
    open = dlg.isVisible() && dlg.result() == QDialog::Rejected;
    kept = Edit(dlg, field)->text() == bad && Edit(dlg, "edwpaltezza")->text() != "";
    // Focus must move to the refused field so that the pilot can correct it straight away.
    focused = dlg.focusWidget() == Edit(dlg, field);
    Type(dlg, field, good);
    Click(dlg, "pnWpUpdate");
    return dlg.result();
  });
  // The editor opens on an empty row, in metres, with Append allowed. Only the second Update,
  // after the correction, accepts it.
  QCOMPARE(d.EditWaypoint(dialogs, WaypointRow{}, fmt, 0, true), int(QDialog::Accepted));
  QVERIFY(open);
  QVERIFY(kept);
  QVERIFY(focused);
  QCOMPARE(dialogs.Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>{message.toStdString()});
  QCOMPARE(d.Chosen(), TSWaypoints::Choice::Update);
  // The altitude typed before the refusal survives into the result.
  QCOMPARE(d.Result().Alt, std::string("1200"));
}

// Passing false to EditWaypoint makes Append warn and keep the editor open. Update can still write
// the edited row.
void WaypointDialogTest::appendRefusedAtTheListLimit() {
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  bool open = false;
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    Type(dlg, "edwpnome", "more");
    Click(dlg, "pnWpAppend");
    open = dlg.isVisible();
    Click(dlg, "pnWpUpdate");  // writing over the selected row stays possible
    return dlg.result();
  });
  QCOMPARE(d.EditWaypoint(dialogs, kSample, 0, 0, false), int(QDialog::Accepted));
  QVERIFY(open);
  QCOMPARE(dialogs.Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>{"Waypoints limit reached. 186 Allowed."});
  QCOMPARE(d.Chosen(), TSWaypoints::Choice::Update);
  // "more" was typed in lower case and comes back upper-cased and padded to six characters.
  QCOMPARE(d.Result().Name, std::string("MORE  "));
}

// Three rounds. Update accepts even though the editor is never shown. Cancel rejects and drops the
// typed name. Escape rejects as well, here in the seconds format and in feet.
void WaypointDialogTest::cancelAndEscapeHandBackNothing() {
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  dialogs.QueueDialog([](QDialog& dlg) {
    Click(dlg, "pnWpUpdate");
    return dlg.result();
  });
  QCOMPARE(d.EditWaypoint(dialogs, kSample, 0, 0, true), int(QDialog::Accepted));
  QCOMPARE(d.Chosen(), TSWaypoints::Choice::Update);

  dialogs.QueueDialog([](QDialog& dlg) {
    dlg.show();
    Type(dlg, "edwpnome", "gone");
    Click(dlg, "pnWpCancel");
    return dlg.result();
  });
  // The name typed before Cancel is discarded: the result is Rejected and the choice is Cancel.
  QCOMPARE(d.EditWaypoint(dialogs, kSample, 0, 0, true), int(QDialog::Rejected));
  QCOMPARE(d.Chosen(), TSWaypoints::Choice::Cancel);

  dialogs.QueueDialog([](QDialog& dlg) {
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    return dlg.result();
  });
  QCOMPARE(d.EditWaypoint(dialogs, kSample, 2, 1, true), int(QDialog::Rejected));
  QCOMPARE(d.Chosen(), TSWaypoints::Choice::Cancel);
  QVERIFY(!d.isVisible());
  QVERIFY(dialogs.Texts(DialogRecord::Kind::Warning).empty());
}

// Loading in all three formats fills every format's edits. The resets below can then be seen to
// touch only some of them.
void WaypointDialogTest::emptyRowAndResetFields() {
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  // Every format's edits filled once.
  for (int fmt = 0; fmt < 3; ++fmt) d.LoadWaypoint(kSample, fmt, 0);  // the last: format 2
  // The decimal-degree letter gets "N" so that the reset can be seen to leave letters alone.
  Edit(d, "edwplatc")->setText("N");
  Child<QComboBox>(d, "cbWpSymbol")->setCurrentIndex(4);

  // With unit 1 (feet), the reset empties the name, the decimal coordinates and the note. It sets
  // the altitude to "0" and the symbol to its first item, and sets radius and near to 1312 and 328
  // ft, that is 400 m and 100 m.
  d.ResetWaypointFields(1);
  QCOMPARE(Edit(d, "edwpnome")->text(), QString());
  QCOMPARE(Edit(d, "edwplat")->text(), QString());
  QCOMPARE(Edit(d, "edwplon")->text(), QString());
  QCOMPARE(Edit(d, "edwpnote")->text(), QString());
  QCOMPARE(Edit(d, "edwpaltezza")->text(), QString("0"));
  QCOMPARE(Child<QComboBox>(d, "cbWpSymbol")->currentIndex(), 0);
  QCOMPARE(Child<QSpinBox>(d, "spWpRadius")->value(), 1312);
  QCOMPARE(Child<QSpinBox>(d, "spWpNear")->value(), 328);
  // The letters and the other formats are not touched.
  QCOMPARE(Edit(d, "edwplatc")->text(), QString("N"));
  QCOMPARE(Edit(d, "edwplatgg2")->text(), QString("45"));

  // In metres the reset gives 400 and 100. With an unknown unit such as 3, the spin boxes keep
  // their values.
  d.ResetWaypointFields(0);
  QCOMPARE(Child<QSpinBox>(d, "spWpRadius")->value(), 400);
  QCOMPARE(Child<QSpinBox>(d, "spWpNear")->value(), 100);
  d.ResetWaypointFields(3);  // another unit: radius and near as they were
  QCOMPARE(Child<QSpinBox>(d, "spWpRadius")->value(), 400);

  // A row without a name: every field emptied, radius and near kept.
  Child<QSpinBox>(d, "spWpRadius")->setValue(777);
  // A row without a name is loaded as an empty waypoint. LoadWaypoint clears every text field
  // instead of showing the coordinates, and leaves both spin boxes as they were, 777 and 100 here.
  WaypointRow unnamed = kSample;
  unnamed.Name.clear();
  d.LoadWaypoint(unnamed, 2, 0);
  for (const QString& name :
       AllCoordinateEdits() + QStringList{"edwpnome", "edwpaltezza", "edwpnote"})
    QVERIFY2(Edit(d, name)->text().isEmpty(), qPrintable(name));
  QCOMPARE(Child<QSpinBox>(d, "spWpRadius")->value(), 777);
  QCOMPARE(Child<QSpinBox>(d, "spWpNear")->value(), 100);
}

// Inserted text with CR and LF, as a paste brings it, comes back as one line in the comment. The
// breaks are removed and the lines are joined without a space.
void WaypointDialogTest::pastedLineBreaksAreDropped() {
  ScriptedDialogs dialogs;
  TSWaypoints d(dialogs);
  dialogs.QueueDialog([](QDialog& dlg) {
    Edit(dlg, "edwpnote")->selectAll();
    Edit(dlg, "edwpnote")->insert("first line\r\nsecond line\n");
    Click(dlg, "pnWpUpdate");
    return dlg.result();
  });
  QCOMPARE(d.EditWaypoint(dialogs, kSample, 1, 0, true), int(QDialog::Accepted));
  WaypointRow expected = kSample;
  expected.Comment = "first linesecond line";
  QCOMPARE(d.Result(), expected);
}

// The real modal editor and the real warning on top of it.
void WaypointDialogTest::realWarningOverTheOpenEditor() {
  // The real QtDialogService runs the editor modally, so nothing can be scripted. A 10 ms poll
  // instead acts on whichever modal widget is active and advances `step` from 0 to 3.
  sky::app::QtDialogService dialogs;
  TSWaypoints d(dialogs);
  int step = 0;
  QString warning, latAfter;
  bool editorOpenUnderWarning = false;
  QElapsedTimer started;
  started.start();
  QTimer poll;
  poll.setInterval(10);
  connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // After 20 s the poll stops and closes any message box and the editor, so Exec returns and the
    // checks below fail instead of hanging.
    if (started.elapsed() > 20000) {  // give up without hanging the test
      poll.stop();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) box->reject();
      d.reject();
      return;
    }
    // Step 0: once the editor is the active modal widget, type a waypoint with the refused
    // latitude 95 and a valid altitude, then press Update.
    if (step == 0 && modal == &d) {
      TypeWaypoint(d, 0, {"95"}, "N", {"7.25"}, "E");
      Type(d, "edwpaltezza", "1200");
      step = 1;
      // Clicked from a fresh event so that this poll keeps running under the
      // warning's own event loop.
      QTimer::singleShot(0, &d, [&] { Child<QPushButton>(d, "pnWpUpdate")->click(); });
    } else if (step == 1) {
      // Step 1: the warning is a QMessageBox that is modal over the editor. Its text and the
      // editor's visibility are recorded before OK closes it.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        warning = box->text();
        editorOpenUnderWarning = d.isVisible();
        step = 2;
        box->button(QMessageBox::Ok)->click();
      }
    } else if (step == 2 && modal == &d) {
      latAfter = Edit(d, "edwplat")->text();
      step = 3;
      poll.stop();
      QTimer::singleShot(0, &d, [&] { Child<QPushButton>(d, "pnWpCancel")->click(); });
    }
  });
  poll.start();
  // The editor is loaded with an empty row in decimal degrees and metres before Exec, so the
  // decimal panel's edits are the ones in view.
  d.LoadWaypoint(WaypointRow{}, 0, 0);
  const int result = dialogs.Exec(d);
  QCOMPARE(step, 3);
  QCOMPARE(warning, QString("The latitude can not be over 90 degrees."));
  QVERIFY(editorOpenUnderWarning);
  QCOMPARE(latAfter, QString("95"));
  QCOMPARE(result, int(QDialog::Rejected));
  QCOMPARE(d.Chosen(), TSWaypoints::Choice::Cancel);
}

SKYBENCH_WINDOW_TEST_MAIN(WaypointDialogTest)
#include "test_waypoint_dialog.moc"
