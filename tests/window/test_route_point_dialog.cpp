// The route point editor driven as the pilot uses it: its controls, the two
// modes (Update for a route point, Append for a waypoint), the options page
// of each point type, the role shown for a row and written back, refusals
// that keep the editor open, and rows that come back exactly when untouched.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "app/RoutePointDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowSandbox.h"

using sky::RouteRoleCells;
using sky::RouteRow;
using sky::WaypointRow;
using sky::app::TSRoutes;
using sky::test::DialogRecord;
using sky::test::ScriptedDialogs;

namespace {

template <class W>
W* Child(QWidget& d, const QString& name) {
  W* w = d.findChild<W*>(name);
  if (w == nullptr) qFatal("no control %s", qPrintable(name));
  return w;
}

void Type(QWidget& d, const QString& name, const QString& text) {
  auto* e = Child<QLineEdit>(d, name);
  e->setFocus();
  e->selectAll();
  // Delete after select-all empties the field even when text is empty, so "" can be typed to clear
  // a field.
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

void TypeSpin(QWidget& d, const QString& name, int value) {
  auto* s = Child<QSpinBox>(d, name);
  s->setFocus();
  s->selectAll();
  // interpretText commits the typed digits to value() at once, without waiting for focus to leave
  // the box.
  QTest::keyClicks(s, QString::number(value));
  s->interpretText();
}

// Looked up as QAbstractButton, so push buttons and radio buttons are clicked the same way.
void Click(QWidget& d, const QString& name) { Child<QAbstractButton>(d, name)->click(); }

int Spin(QWidget& d, const QString& name) { return Child<QSpinBox>(d, name)->value(); }
QString Shown(QWidget& d, const QString& name) { return Child<QLineEdit>(d, name)->text(); }

// The radio button checked in a group box, by its text.
QString CheckedIn(QWidget& d, const QString& group) {
  for (QRadioButton* b : Child<QGroupBox>(d, group)->findChildren<QRadioButton*>())
    if (b->isChecked()) return b->text();
  // Returns an empty string when no radio button in the group is checked.
  return {};
}

// Ten waypoint cells; the name is padded to six characters, the length limit of edwpnome.
const WaypointRow kPoint{"TP01  ", "46.000000", "N", "08.000000", "E",
                         "1200",   "first tp",  "A", "500",       "150"};

// Pairs kPoint with the given role cells; Point({}) gives a row with an empty role.
RouteRow Point(const RouteRoleCells& role) { return {kPoint, role}; }

}  // namespace

class RoutePointDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAndAccessibleNames();
  void modesOfferTheirButtons();
  void typeChoosesTheOptionsPage();
  void roleShownAndWritten_data();
  void roleShownAndWritten();
  void untouchedRowComesBackExactly();
  void distanceWithDecimalsLeftAsShown();
  void compeGpsPointOpensWithDefaultRadius();
  void refusedEntryKeepsTheEditorOpen();
  void appendRefusedAtTheRouteLimit();
  void cancelHandsBackNothing();
};

void RoutePointDialogTest::controlsAndAccessibleNames() {
  ScriptedDialogs dialogs;
  TSRoutes d(dialogs);
  QCOMPARE(d.windowTitle(), QString("Route"));
  // The editor offers no close button in its title bar.
  QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
  // The waypoint editor's fields under the same names.
  QCOMPARE(Child<QLineEdit>(d, "edwpnome")->maxLength(), 6);
  // Child stops the run when a control is missing, so simply calling it proves that the control
  // exists.
  for (const char* name : {"PNLwpDDDDDD", "PNLwpDDMMMM", "PNLwpDDMMSS"}) Child<QWidget>(d, name);
  QComboBox* symbol = Child<QComboBox>(d, "cbWpSymbol");
  QStringList items;
  for (int i = 0; i < symbol->count(); ++i) items << symbol->itemText(i);
  QCOMPARE(items, (QStringList{" ", "A", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  QCOMPARE(Child<QSpinBox>(d, "spWpRadius")->minimum(), 10);
  QCOMPARE(Child<QSpinBox>(d, "spWpRadius")->maximum(), 100000);
  QCOMPARE(Child<QSpinBox>(d, "spWpNear")->maximum(), 10000);

  // The role: three groups of choices, each starting with its first item.
  const struct {
    const char* group;
    const char* title;
    QStringList items;
  } groups[] = {
      {"rgType", "Type", {"Turnpoint", "Start", "Goal"}},
      {"rgTurnpointType", "Turnpoint Type", {"Normal", "Reverse"}},
      {"rgStartType", "Start Type", {"On Enter", "On Exit"}},
      {"rgGoalType", "Goal Type", {"Cylinder", "Line"}},
  };
  for (const auto& g : groups) {
    auto* box = Child<QGroupBox>(d, g.group);
    QCOMPARE(box->title(), QString(g.title));
    // Each group's title doubles as its accessible name, and each radio button is heard by its
    // text.
    QCOMPARE(box->accessibleName(), QString(g.title));
    QStringList texts;
    for (QRadioButton* b : box->findChildren<QRadioButton*>()) {
      texts << b->text();
      QCOMPARE(b->accessibleName(), b->text());
    }
    QCOMPARE(texts, g.items);
    QCOMPARE(CheckedIn(d, g.group), g.items.front());
  }
  // "Type" lays its items out in one row of three columns.
  d.show();
  // The dialog is shown first so that the layout gives the radio buttons real geometry before
  // positions are compared.
  auto* type = Child<QGroupBox>(d, "rgType");
  const auto typeItems = type->findChildren<QRadioButton*>();
  // Same y and increasing x means one row of three columns.
  QCOMPARE(typeItems[0]->y(), typeItems[2]->y());
  QVERIFY(typeItems[0]->x() < typeItems[1]->x() && typeItems[1]->x() < typeItems[2]->x());
  d.hide();

  auto* pages = Child<QStackedWidget>(d, "nbTypes");
  QCOMPARE(pages->count(), 3);
  QCOMPARE(pages->widget(0)->objectName(), QString("tabTurnpoint"));
  QCOMPARE(pages->widget(1)->objectName(), QString("tabStart"));
  QCOMPARE(pages->widget(2)->objectName(), QString("tabGoal"));
  QCOMPARE(pages->currentIndex(), 0);

  const struct {
    const char* name;
    int min, max, value;
    const char* accessible;
  } spins[] = {
      {"spRtStartHH", 0, 24, 0, "Start time HH"},
      {"spRTStartMM", 0, 59, 0, "Start time MM"},
      {"spRtStartGates", 1, 10, 1, "Gates"},
      {"spRtStartGatesIncrement", 5, 60, 5, "Gates incr."},
  };
  for (const auto& s : spins) {
    auto* spin = Child<QSpinBox>(d, s.name);
    QCOMPARE(spin->minimum(), s.min);
    QCOMPARE(spin->maximum(), s.max);
    QCOMPARE(spin->value(), s.value);
    QCOMPARE(spin->accessibleName(), QString(s.accessible));
  }
  QStringList labels;
  for (const char* name : {"lbRtStartTime", "lbRtStartHH", "lbRTStartMM", "lbRtLocalTime",
                           "lbRtStartGates", "lbRtStartGatesIncrement", "lbRtMinutes"})
    labels << Child<QLabel>(d, name)->text();
  QCOMPARE(labels, (QStringList{"Start time", "HH", "MM", "local time", "Gates", "Gates incr.",
                                "minutes"}));

  // Every input and button carries a name.
  for (QWidget* w : d.findChildren<QWidget*>()) {
    // A line edit whose parent is a spin box is the spin box's own editor, so it may stay unnamed.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w))
      QVERIFY2(!w->accessibleName().isEmpty() ||
                   (qobject_cast<QLineEdit*>(w) && qobject_cast<QSpinBox*>(w->parentWidget())),
               qPrintable(w->objectName()));
  }
  QCOMPARE(Child<QPushButton>(d, "pnWpUpdate")->text(), QString("Update"));
  QCOMPARE(Child<QPushButton>(d, "pnWpAppend")->text(), QString("Append"));
  QCOMPARE(Child<QPushButton>(d, "pnWpCancel")->text(), QString("Cancel"));
}

void RoutePointDialogTest::modesOfferTheirButtons() {
  ScriptedDialogs dialogs;
  TSRoutes d(dialogs);
  struct Seen {
    bool update, append, cancel;
  };
  std::vector<Seen> seen;
  const auto look = [&](QDialog& dlg) {
    seen.push_back({Child<QPushButton>(dlg, "pnWpUpdate")->isVisible(),
                    Child<QPushButton>(dlg, "pnWpAppend")->isVisible(),
                    Child<QPushButton>(dlg, "pnWpCancel")->isVisible()});
    // The button of the other mode does nothing.
    Child<QPushButton>(dlg, seen.back().update ? "pnWpAppend" : "pnWpUpdate")->click();
    // In Update mode this clicks the hidden Append button, and in Append mode the hidden Update
    // button. The dialog must still be open afterwards.
    const bool stillOpen = dlg.isVisible();
    Click(dlg, "pnWpCancel");
    // Returns -1 if the wrong button closed the dialog or Cancel failed to close it, so the
    // Rejected comparison below fails.
    return stillOpen && !dlg.isVisible() ? dlg.result() : -1;
  };
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    return look(dlg);
  });
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    return look(dlg);
  });
  // EditRoutePoint opens in Update mode, and AddWaypoint opens in Append mode.
  QCOMPARE(d.EditRoutePoint(dialogs, Point({}), 0, 0), int(QDialog::Rejected));
  QCOMPARE(d.Mode(), TSRoutes::EditMode::Update);
  // With true as the last argument Append is allowed; appendRefusedAtTheRouteLimit passes false.
  QCOMPARE(d.AddWaypoint(dialogs, kPoint, 0, 0, true), int(QDialog::Rejected));
  QCOMPARE(d.Mode(), TSRoutes::EditMode::Append);
  QCOMPARE(seen.size(), std::size_t(2));
  QVERIFY(seen[0].update && !seen[0].append && seen[0].cancel);
  QVERIFY(!seen[1].update && seen[1].append && seen[1].cancel);
  // Chosen reports the button that last closed the dialog, here Cancel.
  QCOMPARE(d.Chosen(), TSRoutes::Choice::Cancel);
}

void RoutePointDialogTest::typeChoosesTheOptionsPage() {
  ScriptedDialogs dialogs;
  TSRoutes d(dialogs);
  auto* pages = Child<QStackedWidget>(d, "nbTypes");
  d.show();
  const struct {
    const char* radio;
    const char* page;
  } cases[] = {{"rbStart", "tabStart"}, {"rbGoal", "tabGoal"}, {"rbTurnpoint", "tabTurnpoint"}};
  // The cases end on Turnpoint, to show that the page also switches back to the first one.
  for (const auto& c : cases) {
    Click(d, c.radio);
    QCOMPARE(pages->currentWidget()->objectName(), QString(c.page));
  }
  d.hide();
}

void RoutePointDialogTest::roleShownAndWritten_data() {
  QTest::addColumn<QStringList>("cells");     // columns 11 to 15 of the row
  QTest::addColumn<QString>("type");          // checked in rgType
  QTest::addColumn<QString>("option");        // checked in the type's own group
  QTest::addColumn<QList<int>>("spins");      // HH, MM, gates, interval shown
  QTest::addColumn<QString>("chooseType");    // then chosen
  QTest::addColumn<QString>("chooseOption");  //
  QTest::addColumn<QList<int>>("typeSpins");  // typed (empty: left)
  QTest::addColumn<QStringList>("written");   // columns 11 to 15 afterwards
  // The spin boxes' starting values, shown when a row has no start cells to display: HH 0, MM 0, 1
  // gate, 5 minutes.
  const QList<int> reset{0, 0, 1, 5};
  QTest::newRow("normal turnpoint made a reverse one")
      << QStringList{"", "", "", "", ""} << "Turnpoint"
      << "Normal" << reset << "rbTurnpoint"
      << "rbTurnpointReverse" << QList<int>{} << QStringList{"R", "", "", "", ""};
  // Turning a start into a turnpoint clears the code to "" but keeps the start cells 12, 30, 3 and
  // 10.
  QTest::newRow("start on enter made a turnpoint keeps the start cells")
      << QStringList{"E", "12", "30", "3", "10"} << "Start"
      << "On Enter" << QList<int>{12, 30, 3, 10} << "rbTurnpoint"
      << "rbTurnpointNormal" << QList<int>{} << QStringList{"", "12", "30", "3", "10"};
  // The typed 24 and 59 are the maxima of the HH and MM boxes.
  QTest::newRow("start on exit with a new time")
      << QStringList{"X", "9", "5", "10", "60"} << "Start"
      << "On Exit" << QList<int>{9, 5, 10, 60} << "rbStart"
      << "rbStartOnEnter" << QList<int>{24, 59, 2, 15} << QStringList{"E", "24", "59", "2", "15"};
  // A start row with empty cells shows 13, 0, 1, 15, and Update writes those values back.
  QTest::newRow("start without its cells shows what the upload sends")
      << QStringList{"E", "", "", "", ""} << "Start"
      << "On Enter" << QList<int>{13, 0, 1, 15} << "rbStart"
      << "rbStartOnExit" << QList<int>{} << QStringList{"X", "13", "0", "1", "15"};
  QTest::newRow("goal cylinder made a goal line")
      << QStringList{"C", "", "", "", ""} << "Goal"
      << "Cylinder" << reset << "rbGoal"
      << "rbGoalLine" << QList<int>{} << QStringList{"L", "", "", "", ""};
  // A goal row shows the reset spins even though its hour cell holds 7; choosing Start then writes
  // the typed values.
  QTest::newRow("goal line made a start")
      << QStringList{"L", "7", "", "", ""} << "Goal"
      << "Line" << reset << "rbStart"
      << "rbStartOnEnter" << QList<int>{10, 0, 4, 20} << QStringList{"E", "10", "0", "4", "20"};
  // An unknown code opens as a normal turnpoint.
  QTest::newRow("unknown code shows a turnpoint")
      << QStringList{"Q", "", "", "", ""} << "Turnpoint"
      << "Normal" << reset << "rbGoal"
      << "rbGoalCylinder" << QList<int>{} << QStringList{"C", "", "", "", ""};
}

void RoutePointDialogTest::roleShownAndWritten() {
  QFETCH(QStringList, cells);
  QFETCH(QString, type);
  QFETCH(QString, option);
  QFETCH(QList<int>, spins);
  QFETCH(QString, chooseType);
  QFETCH(QString, chooseOption);
  QFETCH(QList<int>, typeSpins);
  QFETCH(QStringList, written);
  ScriptedDialogs dialogs;
  TSRoutes d(dialogs);
  const auto s = [](const QString& q) { return q.toStdString(); };
  const RouteRow row = Point({s(cells[0]), s(cells[1]), s(cells[2]), s(cells[3]), s(cells[4])});
  QString shownType, shownOption, shownPage;
  QList<int> shownSpins;
  dialogs.QueueDialog([&](QDialog& dlg) {
    // Read before show(): the controls are already filled when the editor opens on the row.
    shownType = CheckedIn(dlg, "rgType");
    // The option group read depends on the type shown, matching the page the stacked widget
    // selects.
    const QString group = shownType == "Start"  ? "rgStartType"
                          : shownType == "Goal" ? "rgGoalType"
                                                : "rgTurnpointType";
    shownOption = CheckedIn(dlg, group);
    shownPage = Child<QStackedWidget>(dlg, "nbTypes")->currentWidget()->objectName();
    for (const char* spin :
         {"spRtStartHH", "spRTStartMM", "spRtStartGates", "spRtStartGatesIncrement"})
      shownSpins << Spin(dlg, spin);
    dlg.show();
    Click(dlg, chooseType);
    Click(dlg, chooseOption);
    const char* names[] = {"spRtStartHH", "spRTStartMM", "spRtStartGates",
                           "spRtStartGatesIncrement"};
    // An empty typeSpins leaves every box untouched; otherwise entry i goes to names[i] (HH, MM,
    // gates, interval).
    for (int i = 0; i < typeSpins.size(); ++i) TypeSpin(dlg, names[i], typeSpins[i]);
    Click(dlg, "pnWpUpdate");
    return dlg.result();
  });
  QCOMPARE(d.EditRoutePoint(dialogs, row, 0, 0), int(QDialog::Accepted));
  QCOMPARE(shownType, type);
  QCOMPARE(shownOption, option);
  QCOMPARE(shownPage, type == "Start"  ? QString("tabStart")
                      : type == "Goal" ? QString("tabGoal")
                                       : QString("tabTurnpoint"));
  QCOMPARE(shownSpins, spins);
  QCOMPARE(d.Chosen(), TSRoutes::Choice::Update);
  const RouteRoleCells& r = d.Result().Role;
  QCOMPARE(QStringList({QString::fromStdString(r.StartGoal), QString::fromStdString(r.StartHour),
                        QString::fromStdString(r.StartMinute), QString::fromStdString(r.Gates),
                        QString::fromStdString(r.GateInterval)}),
           written);
  // Only the role is changed; the waypoint half of the row comes back as kPoint.
  QCOMPARE(d.Result().Point, kPoint);
  QVERIFY(dialogs.Unexpected().empty());
}

void RoutePointDialogTest::untouchedRowComesBackExactly() {
  // In every coordinate format and unit, with a role the spin boxes cannot
  // show (an hour of 30, 20 gates): Update without a change gives the row.
  const RouteRow row = Point({"E", "30", "75", "20", "2"});
  // Two units times three formats gives six runs, each with a fresh editor.
  for (int units : {0, 1}) {
    for (int fmt : {0, 1, 2}) {
      ScriptedDialogs dialogs;
      TSRoutes d(dialogs);
      QList<int> shownSpins;
      dialogs.QueueDialog([&](QDialog& dlg) {
        for (const char* spin :
             {"spRtStartHH", "spRTStartMM", "spRtStartGates", "spRtStartGatesIncrement"})
          shownSpins << Spin(dlg, spin);
        Click(dlg, "pnWpUpdate");
        return dlg.result();
      });
      QCOMPARE(d.EditRoutePoint(dialogs, row, fmt, units), int(QDialog::Accepted));
      // The out-of-range cells are clamped to the boxes' limits: hour 30 shows 24, minute 75 shows
      // 59, 20 gates show 10, and an interval of 2 shows 5.
      QCOMPARE(shownSpins, (QList<int>{24, 59, 10, 5}));
      // Even so, Update without edits returns the original cells, 30, 75, 20 and 2, not the
      // clamped ones.
      QVERIFY2(d.Result() == row, qPrintable(QString("format %1 units %2").arg(fmt).arg(units)));
    }
  }
}

void RoutePointDialogTest::distanceWithDecimalsLeftAsShown() {
  // A radius and a near distance with decimals (a file edited elsewhere)
  // show as whole numbers: in metres 2 (the radius at its minimum, 10), in
  // feet 1.7 / 0.3048 = 5.6 rounded, 6 (the radius 10). Left as shown they
  // keep their cells; a changed near distance is stored in whole metres.
  RouteRow row = Point({"C", "", "", "", ""});
  row.Point.Radius = "1.7";
  row.Point.Near = "1.7";
  struct Case {
    int units;
    int near;       // typed; -1: left as shown
    int nearShown;  // what the near spin box shows
    const char* nearStored;
  };
  // In the last case 10 ft typed is 3.048 m, stored as "3". A near distance typed in metres is
  // stored as typed.
  const Case cases[] = {{0, -1, 2, "1.7"}, {1, -1, 6, "1.7"}, {0, 3, 2, "3"}, {1, 10, 6, "3"}};
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    TSRoutes d(dialogs);
    int radiusShown = -1, nearShown = -1;
    dialogs.QueueDialog([&](QDialog& dlg) {
      dlg.show();
      radiusShown = Spin(dlg, "spWpRadius");
      nearShown = Spin(dlg, "spWpNear");
      if (c.near >= 0) TypeSpin(dlg, "spWpNear", c.near);
      Click(dlg, "pnWpUpdate");
      return dlg.result();
    });
    const QString what = QString("units %1, near typed %2").arg(c.units).arg(c.near);
    QVERIFY2(d.EditRoutePoint(dialogs, row, 0, c.units) == QDialog::Accepted, qPrintable(what));
    QCOMPARE(radiusShown, 10);
    QCOMPARE(nearShown, c.nearShown);
    RouteRow expected = row;
    expected.Point.Near = c.nearStored;
    // Only Near may differ from the row: Radius stays "1.7" even though the box shows 10.
    QVERIFY2(d.Result() == expected, qPrintable(what));
  }
}

void RoutePointDialogTest::compeGpsPointOpensWithDefaultRadius() {
  // A point read from a CompeGPS file has no radius nor near distance: the
  // editor opens with 400 m and 100 m (1312 ft and 328 ft) and stores them.
  const RouteRow compe{{"V03087", "45.789383", "N", "11.553583", "E", "0", "", "Flag", "", ""}, {}};
  // Runs once in metres and once in feet; 400 m is 1312 ft (400 / 0.3048 = 1312.3) and 100 m is
  // 328 ft (328.08).
  for (int units : {0, 1}) {
    ScriptedDialogs dialogs;
    TSRoutes d(dialogs);
    int radius = -1, near = -1;
    dialogs.QueueDialog([&](QDialog& dlg) {
      radius = Spin(dlg, "spWpRadius");
      near = Spin(dlg, "spWpNear");
      Click(dlg, "pnWpUpdate");
      return dlg.result();
    });
    QCOMPARE(d.EditRoutePoint(dialogs, compe, 0, units), int(QDialog::Accepted));
    QCOMPARE(radius, units == 0 ? 400 : 1312);
    QCOMPARE(near, units == 0 ? 100 : 328);
    RouteRow expected = compe;
    // Stored in metres whatever units the editor shows.
    expected.Point.Radius = "400";
    expected.Point.Near = "100";
    QVERIFY(d.Result() == expected);
  }
}

void RoutePointDialogTest::refusedEntryKeepsTheEditorOpen() {
  ScriptedDialogs dialogs;
  TSRoutes d(dialogs);
  std::vector<bool> openAfterRefusal;
  QString nameAfterRefusal;
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    // Goal Line is chosen first, so the accepted role shows that this choice survives the four
    // refusals.
    Click(dlg, "rbGoal");
    Click(dlg, "rbGoalLine");
    const struct {
      const char* field;
      const char* text;
    } refused[] = {
        {"edwpaltezza", "32768"},  // beyond the record's 16 bits
        {"edwplat", "91"},         // beyond 90 degrees
        {"edwplatc", "n"},         // lower-case letter
        {"edwpnome", ""},
    };
    // Each bad entry is typed and Update clicked, then the field is restored to its earlier text.
    // Only one field is ever invalid at a time.
    for (const auto& r : refused) {
      const QString before = Shown(dlg, r.field);
      Type(dlg, r.field, r.text);
      Click(dlg, "pnWpUpdate");
      openAfterRefusal.push_back(dlg.isVisible());
      Type(dlg, r.field, before);
    }
    // The name is stored in upper case and padded to six characters, giving "XY    ".
    Type(dlg, "edwpnome", "xy");
    Click(dlg, "pnWpUpdate");
    return dlg.result();
  });
  QCOMPARE(d.EditRoutePoint(dialogs, Point({"E", "12", "30", "3", "10"}), 0, 0),
           int(QDialog::Accepted));
  QCOMPARE(openAfterRefusal, std::vector<bool>(4, true));
  // One warning per refused Update, in the order the refusals were made.
  QCOMPARE(dialogs.Texts(DialogRecord::Kind::Warning),
           (std::vector<std::string>{
               "The waypoints altitude must lie between -32768 and 32767 meters.",
               "The latitude can not be over 90 degrees.", "The coordinate fields are not valid.",
               "The waypoints name fields can not be empty."}));
  QCOMPARE(d.Result().Point.Name, std::string("XY    "));
  QCOMPARE(d.Result().Point.Lat, kPoint.Lat);
  // The role becomes Goal Line ("L") and keeps the row's start cells.
  QCOMPARE(d.Result().Role, (RouteRoleCells{"L", "12", "30", "3", "10"}));
}

void RoutePointDialogTest::appendRefusedAtTheRouteLimit() {
  ScriptedDialogs dialogs;
  TSRoutes d(dialogs);
  bool openAfterAppend = false;
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    Click(dlg, "pnWpAppend");
    openAfterAppend = dlg.isVisible();
    Click(dlg, "pnWpCancel");
    return dlg.result();
  });
  // With false the Append click warns and leaves the editor open; Cancel then closes it rejected.
  QCOMPARE(d.AddWaypoint(dialogs, kPoint, 0, 0, false), int(QDialog::Rejected));
  QVERIFY(openAfterAppend);
  QCOMPARE(dialogs.Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>({"Route points limit reached. 92 Allowed."}));
  QCOMPARE(d.Chosen(), TSRoutes::Choice::Cancel);
}

void RoutePointDialogTest::cancelHandsBackNothing() {
  ScriptedDialogs dialogs;
  TSRoutes d(dialogs);
  dialogs.QueueDialog([&](QDialog& dlg) {
    dlg.show();
    Type(dlg, "edwpnome", "CHANGED");
    Click(dlg, "rbStart");
    QTest::keyClick(&dlg, Qt::Key_Escape);
    return dlg.result();
  });
  QCOMPARE(d.EditRoutePoint(dialogs, Point({}), 0, 0), int(QDialog::Rejected));
  QCOMPARE(d.Chosen(), TSRoutes::Choice::Cancel);
  // After a cancel, Result is an empty row: the typed name and the Start choice are not handed
  // back.
  QVERIFY(d.Result() == RouteRow{});
  // The next opening starts afresh: the row's fields and a turnpoint.
  QString name, type;
  dialogs.QueueDialog([&](QDialog& dlg) {
    name = Shown(dlg, "edwpnome");
    type = CheckedIn(dlg, "rgType");
    Click(dlg, "pnWpCancel");
    return dlg.result();
  });
  // Reopening the same editor object shows the row's own name again and resets the type to
  // Turnpoint, despite the Start clicked before the cancel.
  d.EditRoutePoint(dialogs, Point({}), 0, 0);
  QCOMPARE(name, QString("TP01  "));
  QCOMPARE(type, QString("Turnpoint"));
}

SKYBENCH_WINDOW_TEST_MAIN(RoutePointDialogTest)
#include "test_route_point_dialog.moc"
