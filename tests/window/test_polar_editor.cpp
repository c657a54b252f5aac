// The polar editor, opened from the ".." button of a polar row of the
// Configuration tab: three typed points fitted into the row's values, the
// glide ratio, the units, and refused entries that change nothing.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "app/ConfigurationTab.h"
#include "app/MainWindow.h"
#include "app/PolarEditDialog.h"
#include "data/FileIO.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/RunTool.h"

using sky::app::DataKind;
using sky::app::TSPolarEdit;
using sky::test::DialogRecord;
using sky::test::HeardName;
using sky::test::WindowSandbox;

namespace {

// Warning text expected when "Calculate" refuses the three points as a whole. It is compared
// verbatim against the recorded message, so it must match the dialog's text exactly.
const char* const kRefused = "Speed and/or sink values submitted are not valid!";
// Warning text expected when a single field fails its own check: empty, negative or written with a
// comma. It is compared verbatim against the recorded message.
const char* const kFieldInvalid = "The field  conains a not valid positive value.";

template <class T>
T* Child(QWidget& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

QString Label(QDialog& d, const char* name) { return Child<QLabel>(d, name)->text(); }

// Value labels in the order A, B, C. Tests compare them with the row text split on '.', so
// "0905.1599.0833" must give {"0905", "1599", "0833"}.
QStringList Values(QDialog& d) { return {Label(d, "lbp1a"), Label(d, "lbp1b"), Label(d, "lbp1c")}; }

void Type(QDialog& d, const char* name, const QString& text) {
  auto* edit = Child<QLineEdit>(d, name);
  // Focus and select-all first, so that the typed keys replace what the field held. An empty text
  // types nothing and leaves the field as it was, which is empty because the editor opens with
  // empty inputs.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Types the three points into the editor and clicks "Calculate".
void TypePoints(QDialog& d, const QStringList& speeds, const QStringList& sinks) {
  // The inputs are named edp1sp1..3 for speeds and edp1si1..3 for sinks. Point k is typed as a
  // speed and sink pair, and k+1 gives the 1-based suffix.
  for (int k = 0; k < 3; ++k) {
    Type(d, qPrintable(QString("edp1sp%1").arg(k + 1)), speeds[k]);
    Type(d, qPrintable(QString("edp1si%1").arg(k + 1)), sinks[k]);
  }
  // Only computes into the labels; the row itself is written later, by "Confirm".
  QTest::mouseClick(Child<QPushButton>(d, "pncalculate"), Qt::LeftButton);
}

void Click(QDialog& d, const char* name) {
  QTest::mouseClick(Child<QPushButton>(d, name), Qt::LeftButton);
}

// Text stored for the row in the Configuration tab's pages, e.g. "0905.1599.0833" for P1's
// default.
QString RowText(sky::app::TSMain& w, const char* code) {
  return QString::fromStdString(w.Configuration()->Pages().GetText(code));
}

// Opens the editor with the row's ".." button; `act` runs on the shown editor
// and returns its result code.
void OpenEditor(WindowSandbox& box, const char* code, std::function<int(QDialog&)> act) {
  // Queued before the click, so it is waiting when the button's handler runs the editor. show()
  // makes the dialog visible so that typed keys and clicks reach its controls.
  box.Dialogs().QueueDialog([act](QDialog& d) {
    d.show();
    return act(d);
  });
  // The row's ".." button is named "B" plus the row code, e.g. "BP2" for row P2.
  Child<QPushButton>(*box.Window().Configuration(), QString("B") + code)->click();
}

}  // namespace

// Each slot builds its own sandbox and window, so every row starts at its default and the
// configuration starts marked saved.
class PolarEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void opensOnTheRowValues_data();
  void opensOnTheRowValues();
  void calculateThenConfirmWritesTheRow();
  void refusedEntryChangesNothing_data();
  void refusedEntryChangesNothing();
  void cancelAfterCalculateLeavesTheRow();
  void clearThenConfirmWritesTheDefault();
  void milesAndFeet();
  void valueLabelsAreHeardAsShown();
  void everyInputHasAnAccessibleName();
};

// Each row gives the row code, the text written into the row before opening (empty keeps the
// default) and the glide ratio label expected.
void PolarEditorTest::opensOnTheRowValues_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("ratio");
  // The defaults' glide ratios.
  QTest::newRow("P1") << "P1"
                      << ""
                      << "L/D = 7.27";
  // Default row texts are P1 0905.1599.0833, P2 0167.0278.0215 and P3 0176.0343.0256, as checked
  // in the slots below.
  QTest::newRow("P2") << "P2"
                      << ""
                      << "L/D = 9.90";
  QTest::newRow("P3") << "P3"
                      << ""
                      << "L/D = 12.27";
  // No ratio: the label keeps its four blanks.
  QTest::newRow("zeros") << "P3"
                         << "0000.0000.0000"
                         << "    ";
  // Only the third value is zero here, and that alone is enough to leave the ratio label blank.
  QTest::newRow("one zero") << "P1"
                            << "0905.1599.0000"
                            << "    ";
  // 2·√(0.001 · 10) − 0.2 = 0: no finite ratio.
  QTest::newRow("zero denominator") << "P2"
                                    << "0100.0200.0100"
                                    << "    ";
}

void PolarEditorTest::opensOnTheRowValues() {
  QFETCH(QString, code);
  QFETCH(QString, text);
  QFETCH(QString, ratio);
  WindowSandbox box;
  auto& w = box.CreateWindow();
  // SetText leaves the configuration marked saved, as clearThenConfirmWritesTheDefault checks. The
  // Saved check below therefore measures only what the editor did.
  if (!text.isEmpty()) w.Configuration()->Pages().SetText(code.toStdString(), text.toStdString());
  const QString before = RowText(w, qPrintable(code));
  QStringList shown;
  QString shownRatio, units, title;
  bool editsEmpty = true;
  // The lambda captures by reference, so everything it reads while the editor is open is available
  // after the click returns.
  OpenEditor(box, qPrintable(code), [&](QDialog& d) {
    shown = Values(d);
    shownRatio = Label(d, "lbld1");
    units = Label(d, "lbspeeddesc");
    title = d.windowTitle();
    // One non-empty input is enough to make the flag false.
    for (QLineEdit* edit : d.findChildren<QLineEdit*>()) editsEmpty &= edit->text().isEmpty();
    Click(d, "pnconfirm");
    return d.result();
  });
  // Each label shows one dot-separated field of the row, unchanged.
  QCOMPARE(shown, before.split('.'));
  QCOMPARE(shownRatio, ratio);
  QCOMPARE(units, QString("Speed units km/h Sink units mt/s"));
  QCOMPARE(title, QString("Polar curve editor"));
  QVERIFY(editsEmpty);
  // Confirm without a change leaves the row and the saved flag alone.
  QCOMPARE(RowText(w, qPrintable(code)), before);
  QVERIFY(w.State().Saved(DataKind::Configuration));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

// The points 25/35/50 km/h with sinks 1.2/1.0/1.6 fit to 0310.0583.0373 with L/D 10.30. The cancel
// and heard-name tests reuse these same figures.
void PolarEditorTest::calculateThenConfirmWritesTheRow() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  QStringList values;
  QString ratio;
  OpenEditor(box, "P2", [&](QDialog& d) {
    TypePoints(d, {"25", "35", "50"}, {"1.2", "1.0", "1.6"});
    values = Values(d);
    ratio = Label(d, "lbld1");
    Click(d, "pnconfirm");
    return d.result();
  });
  QCOMPARE(values, QStringList({"0310", "0583", "0373"}));
  QCOMPARE(ratio, QString("L/D = 10.30"));
  QCOMPARE(RowText(w, "P2"), QString("0310.0583.0373"));
  // The row's line edit must show the new text as well, not only the stored page text.
  auto* edit = qobject_cast<QLineEdit*>(w.Configuration()->Pages().FindControl("P2"));
  QCOMPARE(edit->text(), QString("0310.0583.0373"));
  // A confirmed change clears the saved flag of the configuration.
  QVERIFY(!w.State().Saved(DataKind::Configuration));
  // The other rows keep their defaults.
  QCOMPARE(RowText(w, "P1"), QString("0905.1599.0833"));
  QCOMPARE(RowText(w, "P3"), QString("0176.0343.0256"));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Warning).empty());
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void PolarEditorTest::refusedEntryChangesNothing_data() {
  QTest::addColumn<QStringList>("speeds");
  QTest::addColumn<QStringList>("sinks");
  // The kind is stored as an int so that -1 can stand for "no message at all".
  QTest::addColumn<int>("kind");  // DialogRecord::Kind of the message, -1 for none
  QTest::addColumn<QString>("message");
  const int warning = int(DialogRecord::Kind::Warning);
  const int error = int(DialogRecord::Kind::Error);
  QTest::newRow("equal sinks") << QStringList{"20", "30", "40"} << QStringList{"1", "1", "1"}
                               << warning << kRefused;
  // These refusals all share the kRefused warning, issued after "Calculate" with every field valid
  // on its own.
  QTest::newRow("zero determinant")
      << QStringList{"27", "36", "45"} << QStringList{"4.5", "8", "1"} << warning << kRefused;
  QTest::newRow("sink above speed")
      << QStringList{"20", "30", "40"} << QStringList{"6", "1", "1"} << warning << kRefused;
  QTest::newRow("sink equal to speed")
      << QStringList{"20", "36", "40"} << QStringList{"1", "10", "1"} << warning << kRefused;
  QTest::newRow("five digits") << QStringList{"20", "25", "30"} << QStringList{"1", "3", "7"}
                               << warning << kRefused;
  // Same speeds as the accepted fit in calculateThenConfirmWritesTheRow, but with the first two
  // sinks swapped; this fit is refused.
  QTest::newRow("wrong signs") << QStringList{"25", "35", "50"} << QStringList{"1.0", "1.2", "1.6"}
                               << warning << kRefused;
  // An empty, negative or comma-written field is caught by the per-field check before any fit is
  // tried.
  QTest::newRow("empty speed") << QStringList{"25", "", "50"} << QStringList{"1.2", "1.0", "1.6"}
                               << warning << kFieldInvalid;
  QTest::newRow("negative sink") << QStringList{"25", "35", "50"}
                                 << QStringList{"1.2", "-1.0", "1.6"} << warning << kFieldInvalid;
  QTest::newRow("comma") << QStringList{"25", "35", "50"} << QStringList{"1,2", "1.0", "1.6"}
                         << warning << kFieldInvalid;
  // A fractional speed is reported as an error, not a warning, and the message quotes the typed
  // text.
  QTest::newRow("fractional speed")
      << QStringList{"25", "35.5", "50"} << QStringList{"1.2", "1.0", "1.6"} << error
      << "\"35.5\" is not a valid integer value";
  // Speeds not increasing: nothing is computed and nothing said.
  QTest::newRow("speeds not increasing")
      << QStringList{"35", "25", "50"} << QStringList{"1.0", "1.2", "1.6"} << -1 << "";
}

// Always opens P1, so the values that must stay are P1's default ones.
void PolarEditorTest::refusedEntryChangesNothing() {
  QFETCH(QStringList, speeds);
  QFETCH(QStringList, sinks);
  QFETCH(int, kind);
  QFETCH(QString, message);
  WindowSandbox box;
  auto& w = box.CreateWindow();
  QStringList values;
  QString ratio;
  std::vector<DialogRecord> messages;
  OpenEditor(box, "P1", [&](QDialog& d) {
    TypePoints(d, speeds, sinks);
    values = Values(d);
    ratio = Label(d, "lbld1");
    // Read while the editor is still open and before "Confirm". Records of kind Dialog (the editor
    // itself) are skipped, so only messages are counted.
    for (const DialogRecord& r : box.Dialogs().Records())
      if (r.What != DialogRecord::Kind::Dialog) messages.push_back(r);
    // Confirming after a refusal must still write nothing.
    Click(d, "pnconfirm");
    return d.result();
  });
  if (kind < 0) {
    QVERIFY(messages.empty());
  } else {
    // Exactly one message per refused "Calculate", no more.
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(int(messages[0].What), kind);
    QCOMPARE(QString::fromStdString(messages[0].Text), message);
  }
  // The values and the ratio shown when the editor opened stay.
  QCOMPARE(values, QStringList({"0905", "1599", "0833"}));
  QCOMPARE(ratio, QString("L/D = 7.27"));
  QCOMPARE(RowText(w, "P1"), QString("0905.1599.0833"));
  // Nothing was written, so the configuration stays marked saved.
  QVERIFY(w.State().Saved(DataKind::Configuration));
}

// Uses P3, whose default 0176.0343.0256 must survive both ways of cancelling.
void PolarEditorTest::cancelAfterCalculateLeavesTheRow() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  QStringList values;
  OpenEditor(box, "P3", [&](QDialog& d) {
    TypePoints(d, {"25", "35", "50"}, {"1.2", "1.0", "1.6"});
    values = Values(d);
    Click(d, "pncancel");
    return d.result();
  });
  // The fit still shows in the labels even though the row is never written.
  QCOMPARE(values, QStringList({"0310", "0583", "0373"}));
  QCOMPARE(RowText(w, "P3"), QString("0176.0343.0256"));
  QVERIFY(w.State().Saved(DataKind::Configuration));
  // Escape cancels too.
  OpenEditor(box, "P3", [&](QDialog& d) {
    TypePoints(d, {"25", "35", "50"}, {"1.2", "1.0", "1.6"});
    // Escape reaches the dialog directly and rejects it, just as "Cancel" does.
    QTest::keyClick(&d, Qt::Key_Escape);
    return d.result();
  });
  QCOMPARE(RowText(w, "P3"), QString("0176.0343.0256"));
  QVERIFY(w.State().Saved(DataKind::Configuration));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void PolarEditorTest::clearThenConfirmWritesTheDefault() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  // A non-default text, so the check below shows that Clear plus Confirm writes P1's default
  // 0905.1599.0833, not this text.
  w.Configuration()->Pages().SetText("P1", "1111.2222.3333");
  QVERIFY(w.State().Saved(DataKind::Configuration));
  QStringList values;
  QString ratio;
  bool editsEmpty = true;
  OpenEditor(box, "P1", [&](QDialog& d) {
    // Partial entries are typed so the emptiness check afterwards shows that Clear empties the
    // inputs too.
    Type(d, "edp1sp1", "25");
    Type(d, "edp1si2", "1.0");
    Click(d, "pnclear");
    values = Values(d);
    ratio = Label(d, "lbld1");
    for (QLineEdit* edit : d.findChildren<QLineEdit*>()) editsEmpty &= edit->text().isEmpty();
    Click(d, "pnconfirm");
    return d.result();
  });
  QCOMPARE(values, QStringList({"", "", ""}));
  // After Clear the ratio label is empty, not the four blanks shown at opening when there is no
  // ratio.
  QCOMPARE(ratio, QString());
  QVERIFY(editsEmpty);
  QCOMPARE(RowText(w, "P1"), QString("0905.1599.0833"));
  // The row changed from 1111.2222.3333 to the default, so the flag is cleared.
  QVERIFY(!w.State().Saved(DataKind::Configuration));
}

// Speeds in miles per hour and sinks in feet per second: 20, 25 and 31 mph
// are 32, 40 and 50 km/h; the fit of those points in metric units comes from
// tests/support/polar_fit.py.
void PolarEditorTest::milesAndFeet() {
  WindowSandbox box;
  // Written before CreateWindow, so the window starts with Units=1 and SpeedUnits=1.
  box.WriteSettings("[Application]\nUnits=1\nSpeedUnits=1\n");
  auto& w = box.CreateWindow();
  sky::test::TempDir dir;
  const std::string out = dir.Path() + "/fit.txt";
  // 3.5, 3.3 and 5.2 ft/s are 1.0668, 1.00584 and 1.58496 m/s.
  QCOMPARE(sky::test::RunTool({"/usr/bin/python3",
                               std::string(SKYBENCH_SOURCE_DIR) + "/tests/support/polar_fit.py",
                               "32,40,50,1.0668,1.00584,1.58496"},
                              out),
           0);
  // The output is trimmed of surrounding whitespace and split on single spaces into the three
  // values.
  const QStringList reference =
      QString::fromStdString(sky::ReadWholeFile(out)).trimmed().split(' ');
  QCOMPARE(reference.size(), 3);  // no "near": the truncation is not in doubt
  QStringList expected;
  // Each value is padded to the labels' four digits, e.g. "310" becomes "0310".
  for (const QString& v : reference) expected << v.rightJustified(4, '0');

  QString units, speedHint, sinkHint;
  QStringList values;
  OpenEditor(box, "P2", [&](QDialog& d) {
    units = Label(d, "lbspeeddesc");
    // The tooltips name the units in force: mp/h on speeds and ft/s on sinks.
    speedHint = Child<QLineEdit>(d, "edp1sp1")->toolTip();
    sinkHint = Child<QLineEdit>(d, "edp1si3")->toolTip();
    TypePoints(d, {"20", "25", "31"}, {"3.5", "3.3", "5.2"});
    values = Values(d);
    Click(d, "pnconfirm");
    return d.result();
  });
  QCOMPARE(units, QString("Speed units mp/h Sink units ft/s"));
  QCOMPARE(speedHint, QString("mp/h"));
  QCOMPARE(sinkHint, QString("ft/s"));
  QCOMPARE(values, expected);
  // The row holds the padded values joined by '.'.
  QCOMPARE(RowText(w, "P2"), expected.join('.'));
  QVERIFY(!w.State().Saved(DataKind::Configuration));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Warning).empty());
}

void PolarEditorTest::valueLabelsAreHeardAsShown() {
  WindowSandbox box;
  box.CreateWindow();
  const char* const labels[] = {"lbp1a", "lbp1b", "lbp1c", "lbld1", "lbspeeddesc"};
  const QString units = "Speed units km/h Sink units mt/s";
  // What the labels show when the editor opens on P2's default, after a fit
  // and after "Clear".
  const QStringList expected[] = {{"0167", "0278", "0215", "L/D = 9.90", units},
                                  {"0310", "0583", "0373", "L/D = 10.30", units},
                                  {"", "", "", "", units}};
  QList<QStringList> shown, heard;
  // Each call appends one snapshot of both the visible text and the heard name, so three calls
  // must give three entries.
  const auto look = [&](QDialog& d) {
    QStringList s, h;
    for (const char* name : labels) {
      QLabel* label = Child<QLabel>(d, name);
      s << label->text();
      h << HeardName(label);
    }
    shown << s;
    heard << h;
  };
  OpenEditor(box, "P2", [&](QDialog& d) {
    look(d);
    TypePoints(d, {"25", "35", "50"}, {"1.2", "1.0", "1.6"});
    look(d);
    Click(d, "pnclear");
    look(d);
    Click(d, "pncancel");
    return d.result();
  });
  QCOMPARE(shown.size(), 3);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(shown[i], expected[i]);
    // At every state the heard name must equal the visible text, label by label.
    QCOMPARE(heard[i], expected[i]);
  }
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void PolarEditorTest::everyInputHasAnAccessibleName() {
  sky::test::ScriptedDialogs dialogs;
  // Built directly on scripted dialogs, with no window, to inspect its controls only.
  TSPolarEdit d(dialogs, 0, 0);
  const QList<QLineEdit*> edits = d.findChildren<QLineEdit*>();
  // Six inputs in all: three speeds and three sinks.
  QCOMPARE(edits.size(), 6);
  for (QLineEdit* edit : edits)
    QVERIFY2(!edit->accessibleName().isEmpty(), qPrintable(edit->objectName()));
  QCOMPARE(Child<QLineEdit>(d, "edp1sp2")->accessibleName(), QString("Speed 2"));
  QCOMPARE(Child<QLineEdit>(d, "edp1si3")->accessibleName(), QString("Sink 3"));
  // With no settings written, the tooltips give the metric units.
  QCOMPARE(Child<QLineEdit>(d, "edp1sp1")->toolTip(), QString("Km/h"));
  QCOMPARE(Child<QLineEdit>(d, "edp1si1")->toolTip(), QString("m/s"));
  // The value labels are heard as they read; their captions are their
  // descriptions.
  const std::pair<const char*, const char*> values[] = {
      {"lbp1a", "Value A"}, {"lbp1b", "Value B"}, {"lbp1c", "Value C"}, {"lbld1", "Glide ratio"}};
  for (const auto& [name, caption] : values) {
    QLabel* label = Child<QLabel>(d, name);
    // The heard name follows the label's current text, while the caption is given as the
    // description.
    QCOMPARE(HeardName(label), label->text());
    QCOMPARE(label->accessibleDescription(), QString(caption));
  }
  QCOMPARE(Label(d, "lbspeeddesc1"),
           QString("Speed is integer value without decimal point Es. 34 km/h. Sink is positive "
                   "floating point value Es. 1.23 m/s"));
  QStringList buttons;
  for (const char* name : {"pncalculate", "pnclear", "pncancel", "pnconfirm"})
    buttons << Child<QPushButton>(d, name)->text();
  // The buttons' texts are checked in their layout order.
  QCOMPARE(buttons, QStringList({"Calculate", "Clear", "Cancel", "Confirm"}));
}

SKYBENCH_WINDOW_TEST_MAIN(PolarEditorTest)
#include "test_polar_editor.moc"
