// The Configuration tab: the generated parameter pages, user edits and the
// saved flag, the altitude unit, and the download, upload, load and save of
// the configuration against the instrument simulator.
#include <openssl/evp.h>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app/ConfigurationTab.h"
#include "app/MainWindow.h"
#include "data/ConfigImageCodec.h"
#include "data/FileIO.h"
#include "data/MemoryMap.h"
#include "formats/ConfigFile.h"
#include "protocol/DeviceLink.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "support/FixedPitchCaption.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/ConfigGolden.h"
#include "tests/support/NumberText.h"

using sky::MemoryStream;
using sky::app::ConfigurationTab;
using sky::app::DataKind;
using sky::test::DialogRecord;
using sky::test::GoldenParam;
using sky::test::kGoldenParams;
using sky::test::kGoldenUploadRanges;
using sky::test::VyrSimOptions;
using sky::test::WindowSandbox;

namespace {

// The six transfer buttons of the tab. ButtonsEnabled and firstLinesAndPolarRow look them up by
// these object names, and tests require every one to be enabled again once a transfer or a refusal
// ends.
const char* const kButtons[] = {"pncfload",     "pncfsave",    "pncfupload",
                                "pncfdownload", "pncfpupload", "pncfpdownload"};

// Shorthand for the window's Configuration tab as a reference, used by nearly every test below.
ConfigurationTab& Tab(sky::app::TSMain& w) { return *w.Configuration(); }

// The table index of a row, as written out in tests/support/ConfigGolden.h.
std::size_t RowOf(std::string_view code) {
  // A linear search over the golden table in which the first row with a matching code wins. A code
  // that is not in the table aborts the whole test run through qFatal instead of failing one test.
  for (std::size_t i = 0; i < kGoldenParams.size(); ++i)
    if (kGoldenParams[i].Code == code) return i;
  // qFatal does not return, so the function needs no return statement after it.
  qFatal("no row %s", std::string(code).c_str());
}

// Finds a descendant of parent by object name, searching recursively through findChild. A missing
// child aborts the run, so callers can dereference the result without checking it.
template <class T>
T* Child(QWidget& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

// Looks only inside the Configuration tab, not the whole window.
QPushButton* Button(sky::app::TSMain& w, const char* name) {
  return Child<QPushButton>(*w.Configuration(), name);
}

// Passes the length explicitly, so the string_view does not need a terminating zero.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// What a control shows: a spin value, a list index or a text.
using Shown = std::variant<double, int, std::string>;
using ShownValues = std::map<std::string, Shown>;

// An instrument image in which every parameter differs from its default,
// with bytes that no parameter owns set to recognisable values and the
// altitude-unit values chosen so that none is a round number of feet, and
// what the pages show of it in metres and in feet. Built byte by byte at the
// offsets of tests/support/ConfigGolden.h, without our codec or tables.
struct VariedConfig {
  // The full 510-byte instrument image, big-endian 16-bit values at the golden offsets.
  std::string bytes;
  // Expected shown values keyed by row code. The feet map differs from the metres map only in the
  // four altitude-rate rows.
  ShownValues metres, feet;
};

// Builds one VariedConfig row by row in table order. A spin row gets a value 37% of the way up its
// range, a list row gets its last item, a polar row gets three distinct fields, and a text row
// gets six distinct characters. Fixed bytes and four chosen rate values then overwrite part of the
// result.
VariedConfig MakeVariedConfig() {
  VariedConfig v;
  std::string& bytes = v.bytes;
  // Starts fully erased, so any byte that no step below writes keeps the value 0xFF.
  bytes.assign(510, '\xFF');
  // Writes a big-endian 16-bit value and keeps only its low 16 bits. For example, value 0x1234 at
  // offset 4 sets byte 4 to 0x12 and byte 5 to 0x34.
  auto put = [&](int offset, int value) {
    bytes[std::size_t(offset)] = char((value >> 8) & 0xFF);
    bytes[std::size_t(offset) + 1] = char(value & 0xFF);
  };
  // Counts rows from 1. The polar branch uses it to make each row's first field unique, and the
  // text branch uses it to pick row 10.
  int n = 0;
  for (const GoldenParam& row : kGoldenParams) {
    const std::string code(row.Code);
    const std::string_view kind(row.Control);
    ++n;
    // Works in stored units, that is value times scale. For example, Min 0, Max 2 and scale 100
    // give lround(0.74 * 100) = 74. If that equals the stored default, it moves up by one, and a
    // result above Max aborts.
    if (kind == "SP") {
      const int scale = sky::test::GoldenScale(row);
      long stored = std::lround((row.Min + (row.Max - row.Min) * 0.37) * scale);
      if (stored == std::lround(row.Default * scale)) ++stored;
      if (stored > std::lround(row.Max * scale)) qFatal("no varied value for %s", row.Code);
      put(row.Offsets[0], int(stored));
      // The expected value comes from the stored integer, so it matches exactly what the tab
      // decodes from the two bytes.
      v.metres[code] = double(stored) / scale;
    } else if (kind == "CB") {
      // The comma count is the index of the last item. For example, "OFF,P1,P2,P3" has three
      // commas, so 3 is written.
      const int last = int(std::count(row.Items, row.Items + std::strlen(row.Items), ','));
      put(row.Offsets[0], last);  // the last item; every list's first code is 0
      v.metres[code] = last;
    } else if (kind == "CE") {
      const int first = 100 + 10 + n;  // "01" and two digits
      put(row.Offsets[0], first);
      put(row.Offsets[1], 456);
      put(row.Offsets[2], 789);
      // For n = 1 the first field is 111, so the expected text is "0111.0456.0789". The fields are
      // zero-padded to four digits and joined by dots.
      v.metres[code] = "0" + std::to_string(first) + ".0456.0789";
    } else {
      // Six different bytes, so that no two offsets of the row can change places unseen.
      const std::string text =
          n == 10 ? std::string("PIL\xE9T ") : (code + "0123456789").substr(0, 6);
      // Six characters are written one per listed offset; the offsets need not be contiguous.
      // Apart from row 10's fixed text, the text is the code padded with digits and cut to six, so
      // "GID" gives "GID012".
      for (std::size_t k = 0; k < 6; ++k) bytes[std::size_t(row.Offsets[k])] = text[k];
      v.metres[code] = text;
    }
  }
  // Set after the loop, so these four bytes hold these values whatever any row wrote there.
  bytes[0] = 0x00, bytes[1] = 0x01, bytes[2] = 0x00, bytes[3] = 0x00;
  bytes[38] = 0x12, bytes[39] = 0x34;  // inside an uploaded range, owned by no parameter
  // Every byte from 274 to the end gets i * 7 truncated to a byte. For example, byte 274 holds
  // 1918 mod 256 = 126, so each of these bytes has a recognisable value.
  for (std::size_t i = 274; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  // These four rows are overwritten last, replacing their 37% values with figures chosen for the
  // metres-to-feet checks. For example, VUP is stored as 7 and shown as 0.07.
  put(4, 7);     // VUP 0.07 m/s
  put(58, 133);  // VPT 1.33 m/s
  put(6, 251);   // VDN 2.51 m/s
  put(28, 37);   // RDS 3.7 m/s
  v.metres["VUP"] = 0.07;
  v.metres["VPT"] = 1.33;
  v.metres["VDN"] = 2.51;
  v.metres["RDS"] = 3.7;
  // In feet per second: metres / 0.3048, rounded to the row's decimals.
  v.feet = v.metres;
  v.feet["VUP"] = 0.23;  // 0.2297
  v.feet["VPT"] = 4.36;  // 4.3635
  v.feet["VDN"] = 8.23;  // 8.2349
  v.feet["RDS"] = 12.1;  // 12.139
  return v;
}

// A function-local static, built once on first use and then shared by every test. C++ makes its
// initialisation happen exactly once.
const VariedConfig& Varied() {
  static const VariedConfig v = MakeVariedConfig();
  return v;
}

// Returns a copy, so callers may change their bytes freely.
std::string VariedImage() { return Varied().bytes; }

// What the pages show before anything is downloaded: the defaults.
ShownValues DefaultShown() {
  // The expected display before any download. A spin row shows its default as a double, a list row
  // shows its default as an index, a polar row shows its Items text, and a text row shows empty. A
  // row of any other kind would get no entry, and CompareShown's at() would then throw.
  ShownValues shown;
  for (const GoldenParam& row : kGoldenParams) {
    const std::string_view kind(row.Control);
    if (kind == "SP") shown[row.Code] = row.Default;
    if (kind == "CB") shown[row.Code] = int(row.Default);
    if (kind == "CE") shown[row.Code] = std::string(row.Items);
    if (kind == "ED") shown[row.Code] = std::string();
  }
  return shown;
}

// Every control of the pages shows the expected value.
void CompareShown(ConfigurationTab& tab, const ShownValues& expected) {
  // Counts the rows checked. The final 74 ties the table size to the page totals 33 + 20 + 21
  // checked in pagesHoldOneLinePerRow.
  int compared = 0;
  for (const GoldenParam& row : kGoldenParams) {
    const std::string code(row.Code);
    const std::string_view kind(row.Control);
    QWidget* control = tab.Pages().FindControl(code);
    // A failed QVERIFY2 or QCOMPARE here returns from this helper only. The test is still marked
    // failed, but the caller goes on running.
    QVERIFY2(control != nullptr, code.c_str());
    const Shown& want = expected.at(code);
    if (kind == "SP") {
      double shown = 0;
      // A spin row may be a QDoubleSpinBox or a QSpinBox. The integer value is widened to double,
      // so one comparison serves both.
      if (auto* d = qobject_cast<QDoubleSpinBox*>(control))
        shown = d->value();
      else
        shown = qobject_cast<QSpinBox*>(control)->value();
      // The 1e-9 tolerance absorbs binary representation of decimals such as 0.07. The message
      // shows the value as round-trip text.
      QVERIFY2(std::fabs(shown - std::get<double>(want)) < 1e-9,
               (code + " shows " + sky::test::RoundTripText(shown)).c_str());
    } else if (kind == "CB") {
      QCOMPARE(qobject_cast<QComboBox*>(control)->currentIndex(), std::get<int>(want));
    } else {
      // Polar and text rows are both compared through the tab's GetText rather than the widget
      // text.
      QCOMPARE(tab.Pages().GetText(code), std::get<std::string>(want));
    }
    ++compared;
  }
  QCOMPARE(compared, 74);
}

// The pages show the varied configuration.
void CompareWithVaried(ConfigurationTab& tab, int units) {
  // Units 1 selects the feet map, and any other value selects the metric one.
  CompareShown(tab, units == 1 ? Varied().feet : Varied().metres);
}

std::string WriteVariedConfig(WindowSandbox& box) {
  // Writes into the sandbox root, where the simulator reads the file through its --config
  // argument.
  const std::string path = box.Root() + "/instrument-config.bin";
  sky::WriteFileAtomic(path, VariedImage());
  return path;
}

// The memory writes the simulator received, as (offset, bytes).
std::vector<std::pair<int, std::string>> ConfigWrites(const std::vector<std::string>& sentences) {
  // Keeps only PKXFWMM sentences, in the order received. Field 3 is parsed as a decimal offset by
  // stoi, which throws on non-numeric text. Field 5 is decoded from hex to raw bytes, and the
  // other fields are ignored.
  std::vector<std::pair<int, std::string>> writes;
  for (const std::string& s : sentences) {
    const sky::NMEADataArray f = sky::SplitSentence(s);
    if (f[0] != "PKXFWMM") continue;
    writes.emplace_back(std::stoi(f[3]), sky::HexToString(f[5]));
  }
  return writes;
}

void TypeInto(QWidget* w, const QString& text) {
  // Focus first, so the key events reach the control the way a user's typing would.
  w->setFocus();
  // Selecting everything makes the typed text replace the old value instead of being inserted into
  // it.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) spin->selectAll();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->selectAll();
    // With an input mask, the cursor is put at the start, so the typed characters overwrite the
    // mask from its first position. For example, "1234" typed into P2 keeps the rest of the
    // default and shows "1234.0278.0215".
    if (!edit->inputMask().isEmpty()) edit->setCursorPosition(0);
  }
  QTest::keyClicks(w, text);
  // Return ends the edit, so the control takes the typed text as its value.
  QTest::keyClick(w, Qt::Key_Return);
}

// The options dialog is modal, so the answer must be queued before pnoptionsClick opens it. The
// handler checks rgunits1 for units 1 and rgunits0 for any other value, then accepts.
void ChooseAltitudeUnit(WindowSandbox& box, int units) {
  box.Dialogs().QueueDialog([units](QDialog& d) {
    Child<QRadioButton>(d, units == 1 ? "rgunits1" : "rgunits0")->setChecked(true);
    return int(QDialog::Accepted);
  });
  box.Window().pnoptionsClick();
}

// Returns false at the first disabled button.
bool ButtonsEnabled(sky::app::TSMain& w) {
  for (const char* name : kButtons)
    if (!Button(w, name)->isEnabled()) return false;
  return true;
}

}  // namespace

// Qt Test runs each private slot as a test in declaration order. A slot ending in _data supplies
// the rows for the slot of the same name without the suffix.
class ConfigurationTabTest : public QObject {
  Q_OBJECT

 private slots:
  void pagesHoldOneLinePerRow();
  void firstLinesAndPolarRow();
  void linesAlignAndNothingIsCut();
  void userEditsMarkUnsaved_data();
  void userEditsMarkUnsaved();
  void polarClearRestoresDefault();
  void wheelOverPageScrollsWithoutEditing();
  void downloadShowsEveryValue();
  void uploadWritesTheRangesAndRestarts();
  void downloadUploadKeepsEveryByte_data();
  void downloadUploadKeepsEveryByte();
  void unitChangeKeepsQuantities();
  void unitChangeWithIncompletePolarKeepsUnit();
  void loadAfterRefusedUnitChangeFollowsTheSetting();
  void discardQuestionGuardsDownloadAndLoad();
  void saveThenLoadGivesTheSameImage();
  void refusedFileChangesNothing_data();
  void refusedFileChangesNothing();
  void saveBeforeDownloadUsesErasedImage();
  void uploadAfterStartWarnsAndSendsNothing();
  void uploadAfterLoadSendsTheFileBytes();
  void noInstrumentEndsQuietly();
  void incompletePolarStopsUploadBeforeSending();
  void failedTransferEndsCleanly_data();
  void failedTransferEndsCleanly();
  void screenshots();
};

void ConfigurationTabTest::pagesHoldOneLinePerRow() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  ConfigurationTab& tab = Tab(w);
  const char* areas[] = {"SBcfgMainSetup", "SBcfgAdvancedSetup", "SBcfgVariometerSetup"};
  // Rows per page: main, advanced and variometer, 74 in all.
  const int expected[] = {33, 20, 21};
  // The page of each row by its Id: up to 99 main, up to 199 advanced.
  auto pageOf = [](const GoldenParam& row) { return row.Id < 100 ? 0 : row.Id < 200 ? 1 : 2; };
  for (int p = 0; p < 3; ++p) {
    QWidget* contents = Child<QScrollArea>(tab, areas[p])->widget();
    int lines = 0;
    for (std::size_t i = 0; i < kGoldenParams.size(); ++i) {
      // Both sides must agree: a panel sits in this page's contents exactly when its Id maps to
      // this page, so no row is missing or placed twice.
      QCOMPARE(tab.Pages().CfgPanels[i]->parentWidget() == contents, pageOf(kGoldenParams[i]) == p);
      if (tab.Pages().CfgPanels[i]->parentWidget() == contents) ++lines;
    }
    QCOMPARE(lines, expected[p]);
  }
  // Table order within each page, every control named by its code and found
  // ignoring letter case.
  for (std::size_t i = 0; i < kGoldenParams.size(); ++i) {
    const GoldenParam& row = kGoldenParams[i];
    QWidget* control = tab.Pages().FindControl(std::string(row.Code));
    QVERIFY(control != nullptr);
    QCOMPARE(control->objectName(), Q(row.Code));
    // The lower-case code finds the same widget, so FindControl ignores letter case.
    QCOMPARE(tab.Pages().FindControl(QString(Q(row.Code)).toLower().toStdString()), control);
    QVERIFY(tab.Pages().CfgPanels[i]->isAncestorOf(control));
    QCOMPARE(tab.Pages().CfgCaptions[i]->text(), Q(row.Caption));
    const std::string unit = row.UnitText;
    QCOMPARE(tab.Pages().CfgUnitLabels[i]->text(),
             Q(unit.starts_with("*") ? "mt" + unit.substr(1) : unit));
    QVERIFY(sky::test::DrawnInFixedPitch(tab.Pages().CfgCaptions[i]));
    // Consecutive rows of one page sit in consecutive layout positions, so the layout order
    // follows the table order.
    if (i > 0 && pageOf(row) == pageOf(kGoldenParams[i - 1]))
      QCOMPARE(
          tab.Pages().CfgPanels[i]->parentWidget()->layout()->indexOf(tab.Pages().CfgPanels[i]),
          tab.Pages().CfgPanels[i - 1]->parentWidget()->layout()->indexOf(
              tab.Pages().CfgPanels[i - 1]) +
              1);
  }
  // The controls show the table defaults before anything was downloaded.
  CompareShown(tab, DefaultShown());
}

void ConfigurationTabTest::firstLinesAndPolarRow() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  ConfigurationTab& tab = Tab(w);
  auto& pages = tab.Pages();

  auto* ctrs = qobject_cast<QSpinBox*>(pages.FindControl("CTRS"));
  QVERIFY(ctrs != nullptr);
  QCOMPARE(ctrs->minimum(), 1);
  QCOMPARE(ctrs->maximum(), 99);
  QCOMPARE(ctrs->value(), 36);
  // Row 0 of the table is CTRS, the first line of the main page.
  QCOMPARE(pages.CfgCaptions[0]->text(), QString("CTRS - Display contrast"));
  QCOMPARE(pages.CfgUnitLabels[0]->text(), QString("%"));

  QWidget* advanced = Child<QScrollArea>(tab, "SBcfgAdvancedSetup")->widget();
  QWidget* vario = Child<QScrollArea>(tab, "SBcfgVariometerSetup")->widget();
  // PITO starts the advanced page, while the row just before it is still on the main page's
  // contents.
  QCOMPARE(pages.CfgPanels[RowOf("PITO")]->parentWidget(), advanced);
  QCOMPARE(pages.CfgPanels[RowOf("PITO") - 1]->parentWidget()->objectName(),
           QString("SBcfgMainSetupContents"));
  QVERIFY(pages.CfgPanels[RowOf("PITO")]->isAncestorOf(pages.FindControl("PITO")));
  QCOMPARE(pages.CfgPanels[RowOf("VUP")]->parentWidget(), vario);
  QVERIFY(pages.CfgPanels[RowOf("VUP")]->isAncestorOf(pages.FindControl("VUP")));
  QCOMPARE(pages.CfgUnitLabels[RowOf("VUP")]->text(), QString("mt/s"));

  auto* vup = qobject_cast<QDoubleSpinBox*>(pages.FindControl("VUP"));
  QCOMPARE(vup->decimals(), 2);
  QCOMPARE(vup->singleStep(), 0.01);
  QCOMPARE(vup->value(), 0.1);
  auto* kbar = qobject_cast<QDoubleSpinBox*>(pages.FindControl("KBAR"));
  QCOMPARE(kbar->decimals(), 1);
  QCOMPARE(kbar->singleStep(), 0.1);
  QCOMPARE(kbar->minimum(), -20.0);
  QCOMPARE(kbar->maximum(), 20.0);
  auto* utco = qobject_cast<QSpinBox*>(pages.FindControl("UTCO"));
  QCOMPARE(utco->minimum(), -15);
  QCOMPARE(utco->maximum(), 15);

  auto* pola = qobject_cast<QComboBox*>(pages.FindControl("POLA"));
  QVERIFY(pola != nullptr);
  // Not editable, so only the four listed items can be chosen.
  QVERIFY(!pola->isEditable());
  QStringList items;
  for (int i = 0; i < pola->count(); ++i) items << pola->itemText(i);
  QCOMPARE(items, QStringList({"OFF", "P1", "P2", "P3"}));
  QCOMPARE(pola->currentText(), QString("OFF"));
  QCOMPARE(qobject_cast<QComboBox*>(pages.FindControl("RECM"))->currentText(), QString("AUT"));

  auto* p1 = qobject_cast<QLineEdit*>(pages.FindControl("P1"));
  QVERIFY(p1 != nullptr);
  // The default text of P1, with dots separating its three four-digit fields.
  QCOMPARE(p1->text(), QString("0905.1599.0833"));
  QVERIFY(!p1->inputMask().isEmpty());
  auto* calc = Child<QPushButton>(tab, "BP1");
  auto* clear = Child<QPushButton>(tab, "CP1");
  QCOMPARE(calc->text(), QString(".."));
  QCOMPARE(calc->toolTip(), QString("Calculate values"));
  QCOMPARE(clear->text(), QString("C"));
  QCOMPARE(clear->toolTip(), QString("Clear"));
  QVERIFY(pages.CfgPanels[RowOf("P1")]->isAncestorOf(calc));

  auto* pilo = qobject_cast<QLineEdit*>(pages.FindControl("PILO"));
  QCOMPARE(pilo->maxLength(), 6);
  // Nine keys are typed, but the six-character limit keeps only "ABCDEF".
  QTest::keyClicks(pilo, "ABCDEFGHI");
  QCOMPARE(pilo->text(), QString("ABCDEF"));

  for (const char* name : kButtons) QVERIFY(Button(w, name)->isEnabled());
  QCOMPARE(Button(w, "pncfload")->text(), QString("Load from file"));
  QCOMPARE(Button(w, "pncfpdownload")->text(), QString("Download config. package"));
}

void ConfigurationTabTest::linesAlignAndNothingIsCut() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  auto& pages = Tab(w).Pages();
  // Reference positions taken from the first row; every other row must line up with them.
  const int valueX = pages.FindControl("CTRS")->x();
  const int unitX = pages.CfgUnitLabels[0]->x();
  for (std::size_t i = 0; i < kGoldenParams.size(); ++i) {
    const std::string code(kGoldenParams[i].Code);
    QWidget* control = pages.FindControl(code);
    QCOMPARE(control->x(), valueX);
    QCOMPARE(pages.CfgUnitLabels[i]->x(), unitX);
    QLabel* caption = pages.CfgCaptions[i];
    // A caption at least as wide as its size hint shows its whole text, and its right edge must
    // stay left of the value column.
    QVERIFY2(caption->width() >= caption->sizeHint().width(), code.c_str());
    QVERIFY2(caption->geometry().right() < valueX, code.c_str());
    QLabel* unit = pages.CfgUnitLabels[i];
    QVERIFY2(unit->width() >= unit->sizeHint().width(), code.c_str());
    // Every line is exactly 30 pixels high.
    QVERIFY(pages.CfgPanels[i]->height() == 30);
    // The geometry of each widget below the panel must fall inside the panel's rectangle, so
    // nothing is drawn cut off.
    for (QWidget* child : pages.CfgPanels[i]->findChildren<QWidget*>())
      QVERIFY2(pages.CfgPanels[i]->rect().contains(child->geometry()), code.c_str());
  }
}

void ConfigurationTabTest::userEditsMarkUnsaved_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  // Each row gives the control's code, the text typed into it, and the text expected afterwards.
  QTest::newRow("int spin") << "CTRS"
                            << "50"
                            << "50";
  QTest::newRow("float spin") << "VUP"
                              << "0.55"
                              << "0.55";
  QTest::newRow("dec spin") << "KBAR"
                            << "-3.5"
                            << "-3.5";
  // A list row types nothing: the test presses Home instead, which picks the first item.
  QTest::newRow("list") << "RECM"
                        << ""
                        << "OFF";
  // Only the first masked field is typed over; the other two keep their defaults.
  QTest::newRow("polar") << "P2"
                         << "1234"
                         << "1234.0278.0215";
  QTest::newRow("text") << "GID"
                        << "XY12"
                        << "XY12";
}

void ConfigurationTabTest::userEditsMarkUnsaved() {
  QFETCH(QString, code);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  WindowSandbox box;
  auto& w = box.CreateWindow();
  QWidget* control = Tab(w).Pages().FindControl(code.toStdString());
  // A fresh window starts with the configuration marked saved.
  QVERIFY(w.State().Saved(DataKind::Configuration));
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    list->setFocus();
    // Home moves RECM from its default "AUT" to "OFF", so the choice really changes.
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentText(), shown);
  } else {
    TypeInto(control, typed);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
      QCOMPARE(spin->text(), shown);
    else
      QCOMPARE(qobject_cast<QLineEdit*>(control)->text(), shown);
  }
  // Each kind of user edit clears the saved flag.
  QVERIFY(!w.State().Saved(DataKind::Configuration));
}

void ConfigurationTabTest::polarClearRestoresDefault() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  auto& pages = Tab(w).Pages();
  auto* p3 = qobject_cast<QLineEdit*>(pages.FindControl("P3"));
  // On the default text already: nothing changes, nothing is unsaved.
  Child<QPushButton>(*w.Configuration(), "CP3")->click();
  QCOMPARE(p3->text(), QString("0176.0343.0256"));
  QVERIFY(w.State().Saved(DataKind::Configuration));
  // SetText is a change made by the program, so the flag stays set as the following check shows.
  pages.SetText("P3", "1111.2222.3333");
  QCOMPARE(p3->text(), QString("1111.2222.3333"));
  QVERIFY(w.State().Saved(DataKind::Configuration));  // set by the program: no edit
  // The user's click changes the row: the configuration is unsaved.
  Child<QPushButton>(*w.Configuration(), "CP3")->click();
  // The clear button restores the default polar text whatever the row held before.
  QCOMPARE(p3->text(), QString("0176.0343.0256"));
  QVERIFY(!w.State().Saved(DataKind::Configuration));
  // Neither click raised any dialog.
  QVERIFY(box.Dialogs().Records().empty());
}

// A wheel turn over a spin edit or list of a page goes on to the page (which
// scrolls) and changes nothing; a control changes by the wheel only once the
// user has put the focus in it.
void ConfigurationTabTest::wheelOverPageScrollsWithoutEditing() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  // The tab is shown and events are processed, so the controls have real geometry for the wheel
  // position.
  w.ShowTab(sky::app::TabIndex::Configuration);
  QCoreApplication::processEvents();
  auto& pages = Tab(w).Pages();
  // True when the control took the turn for itself.
  auto turn = [](QWidget* target) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // One notch downwards, an angle delta of -120, aimed at the centre of the control.
    QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &down);
    // Accepted means the control consumed the turn; not accepted means the turn went on to the
    // parent page.
    return down.isAccepted();
  };
  auto shown = [](QWidget* control) {
    if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentText();
    return qobject_cast<QAbstractSpinBox*>(control)->text();
  };
  for (const char* code : {"CTRS", "LANG", "RDS", "VUP"}) {
    QWidget* control = pages.FindControl(code);
    const QString before = shown(control);
    // Without focus, no control of any of these kinds takes the turn or changes its value.
    QVERIFY2(!turn(control), code);
    QCOMPARE(shown(control), before);
    QVERIFY(w.State().Saved(DataKind::Configuration));
  }
  // With the focus in it, the wheel steps the value: a user edit.
  QWidget* ctrs = pages.FindControl("CTRS");
  ctrs->setFocus();
  QCoreApplication::processEvents();
  QVERIFY(ctrs->hasFocus());
  QVERIFY(turn(ctrs));
  // One notch down steps CTRS from its default 36 to 35.
  QCOMPARE(qobject_cast<QSpinBox*>(ctrs)->value(), 35);
  QVERIFY(!w.State().Saved(DataKind::Configuration));
}

void ConfigurationTabTest::downloadShowsEveryValue() {
  WindowSandbox box;
  // The simulator is started with the varied image before the window is created.
  auto& sim = box.StartSimulator({.extraArgs = {"--config", WriteVariedConfig(box)}});
  auto& w = box.CreateWindow();
  const std::string image = sim.ConfigImage();
  // The simulator holds exactly the built image, so later mismatches come from the tab rather than
  // the simulator.
  QCOMPARE(image, VariedImage());

  Button(w, "pncfdownload")->click();
  QVERIFY2(box.LogText().find("Configuration download finished.") != std::string::npos,
           box.LogText().c_str());
  // rfind with position 0 checks that the log begins with this text.
  QVERIFY(box.LogText().rfind("Configuration downloading...", 0) == 0);
  QCOMPARE(w.State().ConfigImage.Bytes(), image);
  CompareWithVaried(Tab(w), 0);
  // A download replaces every value without marking anything unsaved.
  QVERIFY(w.State().Saved(DataKind::Configuration));
  // After the download the port is closed and the link is idle again.
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ButtonsEnabled(w));
  QVERIFY(box.Dialogs().Records().empty());
}

void ConfigurationTabTest::uploadWritesTheRangesAndRestarts() {
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--config", WriteVariedConfig(box)}});
  auto& w = box.CreateWindow();
  const std::string before = sim.ConfigImage();
  Button(w, "pncfdownload")->click();
  QVERIFY(box.LogText().find("Configuration download finished.") != std::string::npos);
  // The number of sentences received so far, so that only the upload's sentences are examined
  // below.
  const std::size_t sentBefore = sim.ReceivedSentences().size();

  auto& pages = Tab(w).Pages();
  // VUP 0.55 m/s is stored as 55 at offsets 4 and 5.
  TypeInto(pages.FindControl("VUP"), "0.55");
  auto* recm = qobject_cast<QComboBox*>(pages.FindControl("RECM"));
  recm->setFocus();
  QTest::keyClick(recm, Qt::Key_Home);
  QCOMPARE(recm->currentIndex(), 0);
  QVERIFY(!w.State().Saved(DataKind::Configuration));

  Button(w, "pncfupload")->click();
  QVERIFY2(box.LogText().find("Configuration upload finished.") != std::string::npos,
           box.LogText().c_str());
  QVERIFY(box.LogText().rfind("Configuration uploading...", 0) == 0);

  const std::vector<std::string> all = sim.ReceivedSentences();
  const std::vector<std::string> sent(all.begin() + long(sentBefore), all.end());
  const auto writes = ConfigWrites(sent);
  // One write per golden upload range, 15 in all and 170 bytes in total, as summed below.
  QCOMPARE(writes.size(), std::size_t(15));
  std::size_t total = 0;
  // The expected image is the instrument's image with just the two edits applied at their offsets.
  std::string expected = before;
  expected[4] = 0x00, expected[5] = 55;     // VUP 0.55 m/s
  expected[272] = 0x00, expected[273] = 0;  // RECM "OFF"
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const sky::test::GoldenRange& range = kGoldenUploadRanges[i];
    QCOMPARE(writes[i].first, range.Offset);
    // Each write carries exactly its range's bytes of the expected image. Bytes 38 and 39, owned
    // by no parameter, therefore go back unchanged.
    QCOMPARE(writes[i].second,
             expected.substr(std::size_t(range.Offset), std::size_t(range.Length)));
    total += writes[i].second.size();
  }
  QCOMPARE(total, std::size_t(170));
  // The last sentence of the upload is PKXFRST, sent after every write.
  QVERIFY(sky::SplitSentence(sent.back())[0] == "PKXFRST");

  const std::string after = sim.ConfigImage();
  QCOMPARE(after, expected);
  // Bytes 24–25 and 82–83 keep the instrument's values after the upload.
  QCOMPARE(after.substr(24, 2), before.substr(24, 2));
  QCOMPARE(after.substr(82, 2), before.substr(82, 2));
  // The window's held image now matches what was uploaded.
  QCOMPARE(w.State().ConfigImage.Bytes(), expected);
  // An upload leaves the configuration unsaved as it was.
  QVERIFY(!w.State().Saved(DataKind::Configuration));
  QVERIFY(ButtonsEnabled(w));
}

void ConfigurationTabTest::downloadUploadKeepsEveryByte_data() {
  QTest::addColumn<int>("units");
  QTest::newRow("metres") << 0;
  QTest::newRow("feet") << 1;
}

void ConfigurationTabTest::downloadUploadKeepsEveryByte() {
  QFETCH(int, units);
  WindowSandbox box;
  // The settings file is written before the window is created, so the window starts in the chosen
  // unit.
  box.WriteSettings("[Application]\nUnits=" + std::to_string(units) + "\n");
  auto& sim = box.StartSimulator({.extraArgs = {"--config", WriteVariedConfig(box)}});
  auto& w = box.CreateWindow();
  const std::string before = sim.ConfigImage();
  QCOMPARE(before, VariedImage());
  Button(w, "pncfdownload")->click();
  CompareWithVaried(Tab(w), units);
  auto& pages = Tab(w).Pages();
  auto* vup = qobject_cast<QDoubleSpinBox*>(pages.FindControl("VUP"));
  QCOMPARE(pages.CfgUnitLabels[RowOf("VUP")]->text(), units ? QString("ft/s") : QString("mt/s"));
  QCOMPARE(vup->value(), units ? 0.23 : 0.07);  // 0.07 / 0.3048 = 0.2297
  // The 2.0 m/s maximum shows as 6.56 ft/s, since 2 / 0.3048 = 6.5617.
  QCOMPARE(vup->maximum(), units ? 6.56 : 2.0);
  QCOMPARE(qobject_cast<QDoubleSpinBox*>(pages.FindControl("RDS"))->value(), units ? 12.1 : 3.7);

  Button(w, "pncfupload")->click();
  QVERIFY2(box.LogText().find("Configuration upload finished.") != std::string::npos,
           box.LogText().c_str());
  // In either unit, a download followed by an upload writes back the identical image. In feet, the
  // rounded display such as 0.23 does not replace the stored 7.
  QCOMPARE(sim.ConfigImage(), before);
  QCOMPARE(w.State().ConfigImage.Bytes(), before);

  // A save without edits keeps the image too.
  const std::string file = box.Root() + "/same.kxc";
  box.Dialogs().QueueFile(file);
  Button(w, "pncfsave")->click();
  // LoadConfigFile yields the image held inside the saved file.
  QCOMPARE(sky::LoadConfigFile(file), before);
}

void ConfigurationTabTest::unitChangeKeepsQuantities() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  auto& pages = Tab(w).Pages();
  auto* vup = qobject_cast<QDoubleSpinBox*>(pages.FindControl("VUP"));
  auto* vdn = qobject_cast<QDoubleSpinBox*>(pages.FindControl("VDN"));
  auto* ctrs = qobject_cast<QSpinBox*>(pages.FindControl("CTRS"));
  // VDN is set close to its metric maximum, so its value in feet exceeds that maximum, as checked
  // below.
  pages.SetValue("VDN", 24.9);
  QCOMPARE(vup->value(), 0.10);

  ChooseAltitudeUnit(box, 1);
  QCOMPARE(w.State().Units, std::int16_t(1));
  // 0.10 / 0.3048 = 0.328, shown with two decimals as 0.33.
  QCOMPARE(vup->value(), 0.33);
  QCOMPARE(vdn->value(), 81.69);  // 24.9 / 0.3048, above the metric maximum of 25
  // The maximum converts too: 25 / 0.3048 = 82.021, shown as 82.02.
  QCOMPARE(vdn->maximum(), 82.02);
  // Rows that do not depend on altitude, such as CTRS, keep their value and their "%" unit.
  QCOMPARE(ctrs->value(), 36);
  QCOMPARE(pages.CfgUnitLabels[RowOf("VUP")]->text(), QString("ft/s"));
  QCOMPARE(pages.CfgUnitLabels[RowOf("RDS")]->text(), QString("ft/s"));  // RDS
  QCOMPARE(pages.CfgUnitLabels[0]->text(), QString("%"));
  // Every unit label is heard as it now reads.
  for (QLabel* unit : pages.CfgUnitLabels)
    if (unit != nullptr) QCOMPARE(sky::test::HeardName(unit), unit->text());

  ChooseAltitudeUnit(box, 0);
  // Back in metres, the values read their exact metric figures again.
  QCOMPARE(vup->value(), 0.10);
  QCOMPARE(vdn->value(), 24.9);
  QCOMPARE(vdn->maximum(), 25.0);
  QCOMPARE(pages.CfgUnitLabels[RowOf("VUP")]->text(), QString("mt/s"));
  QCOMPARE(sky::test::HeardName(pages.CfgUnitLabels[RowOf("VUP")]), QString("mt/s"));
  // A change of unit is not a user edit: the flag stays saved.
  QVERIFY(w.State().Saved(DataKind::Configuration));
  // Nothing was downloaded: there is still no image to upload.
  QCOMPARE(w.State().ConfigImage.Size(), std::size_t(0));
}

void ConfigurationTabTest::unitChangeWithIncompletePolarKeepsUnit() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  auto& pages = Tab(w).Pages();
  auto* p1 = qobject_cast<QLineEdit*>(pages.FindControl("P1"));
  // A partial polar text that fills only part of the mask.
  p1->setText("0905.15");
  auto* vup = qobject_cast<QDoubleSpinBox*>(pages.FindControl("VUP"));

  ChooseAltitudeUnit(box, 1);
  QCOMPARE(vup->value(), 0.10);
  QCOMPARE(pages.CfgUnitLabels[RowOf("VUP")]->text(), QString("mt/s"));
  // The change is refused: the page keeps showing metres, and the log names P1 as the reason.
  QCOMPARE(Tab(w).ShownUnits(), 0);
  QVERIFY2(box.LogText().find("still shown in metres") != std::string::npos &&
               box.LogText().find("P1") != std::string::npos,
           box.LogText().c_str());

  // Once the polar text is complete, the next change of unit goes through.
  pages.SetText("P1", "0905.1599.0833");
  // Metres and then feet are chosen in turn. Only after the second choice does the page show feet.
  ChooseAltitudeUnit(box, 0);
  ChooseAltitudeUnit(box, 1);
  QCOMPARE(vup->value(), 0.33);
  QCOMPARE(Tab(w).ShownUnits(), 1);
}

void ConfigurationTabTest::loadAfterRefusedUnitChangeFollowsTheSetting() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  auto& pages = Tab(w).Pages();
  // Two digits only, so the polar text is incomplete and the change to feet below is refused.
  qobject_cast<QLineEdit*>(pages.FindControl("P1"))->setText("09");
  ChooseAltitudeUnit(box, 1);
  QCOMPARE(Tab(w).ShownUnits(), 0);

  const std::string file = box.Root() + "/varied.kxc";
  // The file is the image wrapped by ConfigFileBytes, the same layout that a save writes.
  sky::WriteFileAtomic(file, sky::ConfigFileBytes(MemoryStream(VariedImage())));
  box.Dialogs().QueueFile(file);
  Button(w, "pncfload")->click();
  // A load shows its values in the unit of the setting, even though the earlier change of unit was
  // refused.
  QCOMPARE(Tab(w).ShownUnits(), 1);
  QCOMPARE(pages.CfgUnitLabels[RowOf("VUP")]->text(), QString("ft/s"));
  CompareWithVaried(Tab(w), 1);
}

void ConfigurationTabTest::discardQuestionGuardsDownloadAndLoad() {
  WindowSandbox box;
  auto& sim = box.StartSimulator();
  auto& w = box.CreateWindow();
  // The flag is cleared directly, so the download and load buttons ask before discarding.
  w.State().Saved(DataKind::Configuration) = false;
  // The exact text the tab asks with, compared character for character.
  const char* question = "Current configuration file is new. Do you want discart changes?";

  // A No answer stops each action before any transfer or file dialog.
  box.Dialogs().QueueYesNo(false);
  Button(w, "pncfdownload")->click();
  box.Dialogs().QueueYesNo(false);
  Button(w, "pncfload")->click();
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({question, question}));
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(2));  // no file dialog after a No
  // Nothing reached the simulator.
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  QCOMPARE(box.LogText().find("Configuration downloading..."), std::string::npos);

  // A Yes answer lets the download go ahead.
  box.Dialogs().QueueYesNo(true);
  Button(w, "pncfdownload")->click();
  QVERIFY(box.LogText().find("Configuration download finished.") != std::string::npos);
  QCOMPARE(w.State().ConfigImage.Bytes(), sim.ConfigImage());
  // The download replaced the data but saved nothing: still unsaved.
  QVERIFY(!w.State().Saved(DataKind::Configuration));
  // Every queued answer was used; none is left over.
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void ConfigurationTabTest::saveThenLoadGivesTheSameImage() {
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--config", WriteVariedConfig(box)}});
  auto& w = box.CreateWindow();
  // A fixed clock makes the file name suggested by the save dialog predictable. The name is "CF-"
  // followed by the date as digits, a dash, and the hour and minute.
  w.Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  Button(w, "pncfdownload")->click();
  const std::string image = sim.ConfigImage();
  // The flag is marked unsaved, so the effect of the save on it is visible.
  w.State().Saved(DataKind::Configuration) = false;

  const std::string file = box.Root() + "/CF-saved.kxc";
  box.Dialogs().QueueFile(file);
  Button(w, "pncfsave")->click();
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(1));
  const DialogRecord& save = box.Dialogs().Records()[0];
  QVERIFY(save.What == DialogRecord::Kind::SaveFile);
  QCOMPARE(save.Text, std::string("Save configuration file as"));
  QCOMPARE(save.Request.Folder, w.State().Folders.ConfigurationsDir);
  QCOMPARE(save.Request.FileName, std::string("CF-20261210-2105"));
  QCOMPARE(save.Request.DefaultSuffix, std::string("kxc"));
  QCOMPARE(save.Request.Filters.size(), std::size_t(1));
  QCOMPARE(save.Request.Filters[0].Name, std::string("Kestrix configuration file"));
  QCOMPARE(save.Request.Filters[0].Pattern, std::string("*.kxc"));
  // The whole log is exactly these two lines.
  QCOMPARE(box.LogText(), "Saving configuration to file: " + file + "...\nSaved.");
  QVERIFY(w.State().Saved(DataKind::Configuration));
  // The file holds 526 bytes: the 510-byte image plus 16 further bytes.
  QCOMPARE(sky::ReadWholeFile(file).size(), std::size_t(526));
  QCOMPARE(sky::ReadWholeFile(file), sky::ConfigFileBytes(MemoryStream(image)));

  // Change the pages, then load: the file's values come back.
  auto& pages = Tab(w).Pages();
  pages.SetValue("CTRS", 1);
  pages.SetText("GID", "ZZZZZZ");
  // The held image is emptied, so the check below proves that the load filled it again.
  w.State().ConfigImage.Clear();
  box.Dialogs().QueueFile(file);
  Button(w, "pncfload")->click();
  const DialogRecord& open = box.Dialogs().Records().back();
  QCOMPARE(open.Text, std::string("Open configuration file"));
  QCOMPARE(open.Request.Folder, w.State().Folders.ConfigurationsDir);
  QCOMPARE(box.LogText(), "Loading configuration from file: " + file + "...\nLoaded.");
  QCOMPARE(w.State().ConfigImage.Bytes(), image);
  QCOMPARE(image, VariedImage());
  CompareWithVaried(Tab(w), 0);
  QVERIFY(w.State().Saved(DataKind::Configuration));  // a load leaves the flag as it was

  // A file that is not there.
  box.Dialogs().QueueFile(box.Root() + "/missing.kxc");
  Button(w, "pncfload")->click();
  QVERIFY(box.LogText().find("File not found.") != std::string::npos);
  // A missing file only logs a message; the held image is kept.
  QCOMPARE(w.State().ConfigImage.Bytes(), image);
}

void ConfigurationTabTest::refusedFileChangesNothing_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("image byte changed") << 0;
  QTest::newRow("digest byte changed") << 1;
  QTest::newRow("digest of the raw bytes") << 2;
  QTest::newRow("image shorter than the parameters") << 3;
  QTest::newRow("shorter than a digest") << 4;
}

// Each row corrupts the file a different way, then checks that a load reports ConfigFileCorrupted
// and changes neither the held image nor any shown value.
void ConfigurationTabTest::refusedFileChangesNothing() {
  QFETCH(int, kind);
  WindowSandbox box;
  auto& w = box.CreateWindow();
  const std::string varied = VariedImage();
  std::string bytes = sky::ConfigFileBytes(MemoryStream(varied));
  switch (kind) {
    case 0:
      // One bit is flipped inside the image, so it no longer matches the stored digest.
      bytes[100] = char(bytes[100] ^ 1);
      break;
    case 1:
      // One bit is flipped in the third-last byte, which lies in the trailing digest.
      bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x40);
      break;
    case 2: {
      // MD5 of the raw image instead of its hexadecimal text.
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned int size = 0;
      EVP_Digest(varied.data(), varied.size(), digest, &size, EVP_md5(), nullptr);
      // The image followed by the digest of its raw bytes: the same length as a valid file, but
      // the wrong digest.
      bytes = varied + std::string(reinterpret_cast<const char*>(digest), size);
      break;
    }
    case 3:
      // A valid wrapper around only the first 273 bytes, shorter than the parameters need.
      bytes = sky::ConfigFileBytes(MemoryStream(varied.substr(0, 273)));
      break;
    case 4:
      // Ten bytes, fewer than a digest alone.
      bytes = std::string(10, 'x');
      break;
  }
  const std::string file = box.Root() + "/bad.kxc";
  sky::WriteFileAtomic(file, bytes);

  // What the window holds before: an image loaded earlier and its values.
  const std::string held = sky::NewConfigImage().Bytes();
  w.State().ConfigImage = MemoryStream(held);
  auto& pages = Tab(w).Pages();
  pages.SetValue("CTRS", 77);
  box.Dialogs().QueueFile(file);
  Button(w, "pncfload")->click();
  // Exactly one error dialog, showing ConfigFileCorrupted.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error),
           std::vector<std::string>({sky::ConfigFileCorrupted}));
  QCOMPARE(w.State().ConfigImage.Bytes(), held);
  QCOMPARE(qobject_cast<QSpinBox*>(pages.FindControl("CTRS"))->value(), 77);
  // PILO is still empty; a loaded varied image would have filled it.
  QCOMPARE(pages.GetText("PILO"), std::string());
  QVERIFY(box.LogText().find("Loaded.") == std::string::npos);
}

void ConfigurationTabTest::saveBeforeDownloadUsesErasedImage() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  // A value is set before any download, so nothing is held yet.
  Tab(w).Pages().SetValue("CTRS", 40);
  const std::string file = box.Root() + "/fresh.kxc";
  box.Dialogs().QueueFile(file);
  Button(w, "pncfsave")->click();
  // The saved file decodes to a full 510-byte image.
  const std::string image = sky::LoadConfigFile(file);
  QCOMPARE(image.size(), std::size_t(510));
  // Every byte that no row owns is 0xFF. Each position is checked against the bytes of every row.
  for (std::size_t i = 0; i < image.size(); ++i) {
    bool owned = false;
    for (const GoldenParam& row : kGoldenParams)
      for (int b : sky::test::GoldenRowBytes(row)) owned = owned || int(i) == b;
    if (!owned) QVERIFY2(std::uint8_t(image[i]) == 0xFF, std::to_string(i).c_str());
  }
  // CTRS 40 is stored big-endian at offsets 26 and 27: 40 is 0x28.
  QCOMPARE(image.substr(26, 2), std::string("\x00\x28", 2));  // CTRS 40
  // The erased image is not taken for the instrument's: an upload still refuses.
  QCOMPARE(w.State().ConfigImage.Size(), std::size_t(0));
  // SetValue is a program change, and the save leaves the flag set.
  QVERIFY(w.State().Saved(DataKind::Configuration));
}

void ConfigurationTabTest::uploadAfterStartWarnsAndSendsNothing() {
  WindowSandbox box;
  auto& sim = box.StartSimulator();
  auto& w = box.CreateWindow();
  // An upload with no held image shows one warning and nothing more.
  Button(w, "pncfupload")->click();
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>({"No configuration to upload. Please download the config "
                                     "from instrument or load from file."}));
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  QVERIFY(ButtonsEnabled(w));
}

void ConfigurationTabTest::uploadAfterLoadSendsTheFileBytes() {
  WindowSandbox box;
  auto& sim = box.StartSimulator();  // the simulator's own configuration
  auto& w = box.CreateWindow();
  const std::string before = sim.ConfigImage();
  const std::string varied = VariedImage();
  // Bytes 38–39 differ between the two images, so the check below can tell whether the upload
  // wrote them.
  QVERIFY(before.substr(38, 2) != varied.substr(38, 2));
  const std::string file = box.Root() + "/varied.kxc";
  sky::WriteFileAtomic(file, sky::ConfigFileBytes(MemoryStream(varied)));
  box.Dialogs().QueueFile(file);
  Button(w, "pncfload")->click();
  QVERIFY2(box.LogText().find("Loaded.") != std::string::npos, box.LogText().c_str());

  Button(w, "pncfupload")->click();
  QVERIFY2(box.LogText().find("Configuration upload finished.") != std::string::npos,
           box.LogText().c_str());
  // All received sentences are used here, since nothing else was sent to the simulator before the
  // upload.
  const auto writes = ConfigWrites(sim.ReceivedSentences());
  QCOMPARE(writes.size(), std::size_t(15));
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const sky::test::GoldenRange& range = kGoldenUploadRanges[i];
    QCOMPARE(writes[i].first, range.Offset);
    QCOMPARE(writes[i].second, varied.substr(std::size_t(range.Offset), std::size_t(range.Length)));
  }
  // The ranges now hold the file's bytes (38 and 39 included); every other
  // byte of the instrument is its own.
  const std::string after = sim.ConfigImage();
  // Per offset, GoldenWrittenBack decides which bytes should have changed: written offsets hold
  // the file's bytes, and all others hold the instrument's own.
  for (std::size_t i = 0; i < after.size(); ++i)
    QVERIFY2(after[i] == (sky::test::GoldenWrittenBack(int(i)) ? varied[i] : before[i]),
             std::to_string(i).c_str());
  // A load followed by an upload leaves the configuration marked saved.
  QVERIFY(w.State().Saved(DataKind::Configuration));

  // Two saves in a row write the same 526 bytes.
  for (const char* name : {"/first.kxc", "/second.kxc"}) {
    box.Dialogs().QueueFile(box.Root() + name);
    Button(w, "pncfsave")->click();
  }
  // Both saved files have the same size as a single save, and their contents are byte for byte
  // equal.
  QCOMPARE(sky::ReadWholeFile(box.Root() + "/first.kxc").size(), std::size_t(526));
  QCOMPARE(sky::ReadWholeFile(box.Root() + "/second.kxc"),
           sky::ReadWholeFile(box.Root() + "/first.kxc"));
}

// No instrument answers: the connection reports why, and each transfer only
// re-enables its buttons, leaving the held image and the values as they were.
void ConfigurationTabTest::noInstrumentEndsQuietly() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  const std::string file = box.Root() + "/varied.kxc";
  sky::WriteFileAtomic(file, sky::ConfigFileBytes(MemoryStream(VariedImage())));
  box.Dialogs().QueueFile(file);
  // The varied image is loaded first, so there is something to upload and known values to compare
  // against.
  Button(w, "pncfload")->click();
  const std::string held = w.State().ConfigImage.Bytes();
  QCOMPARE(held, VariedImage());
  // Marked unsaved, so the download asks the discard question first.
  w.State().Saved(DataKind::Configuration) = false;
  for (const char* button : {"pncfdownload", "pncfupload"}) {
    // Only the download asks the question, so only it gets a queued Yes.
    if (std::string(button) == "pncfdownload") box.Dialogs().QueueYesNo(true);
    Button(w, button)->click();
    const std::string log = box.LogText();
    // "finished." must not appear anywhere in the log, for either transfer.
    QVERIFY2(log.find("finished.") == std::string::npos, log.c_str());
    QVERIFY2(log.find("Device not found.") != std::string::npos, log.c_str());
    QVERIFY(!w.Link().Port().IsOpen());
    QVERIFY(w.Link().Idle);
    QVERIFY(ButtonsEnabled(w));
    QCOMPARE(w.State().ConfigImage.Bytes(), held);
    CompareWithVaried(Tab(w), 0);
    QVERIFY(!w.State().Saved(DataKind::Configuration));
  }
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void ConfigurationTabTest::incompletePolarStopsUploadBeforeSending() {
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--config", WriteVariedConfig(box)}});
  auto& w = box.CreateWindow();
  Button(w, "pncfdownload")->click();
  const std::string held = w.State().ConfigImage.Bytes();
  const std::size_t sent = sim.ReceivedSentences().size();
  auto& pages = Tab(w).Pages();
  // A user edit, so the configuration becomes unsaved before the refusal.
  TypeInto(pages.FindControl("VUP"), "1.5");
  // P2 is left with a partial polar text, which stops the upload.
  qobject_cast<QLineEdit*>(pages.FindControl("P2"))->setText("0167.02");
  Button(w, "pncfupload")->click();
  // No sentence at all was sent.
  QCOMPARE(sim.ReceivedSentences().size(), sent);
  QCOMPARE(w.State().ConfigImage.Bytes(), held);
  QVERIFY2(box.LogText().find("Configuration upload stopped: the polar values of P2 are "
                              "incomplete") != std::string::npos,
           box.LogText().c_str());
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ButtonsEnabled(w));
  // The same refusal for a save: no file is written.
  const std::string file = box.Root() + "/never.kxc";
  box.Dialogs().QueueFile(file);
  Button(w, "pncfsave")->click();
  // The save is refused for the same reason, and no file is created.
  QVERIFY(!std::filesystem::exists(file));
  // The flag still reflects the VUP edit.
  QVERIFY(!w.State().Saved(DataKind::Configuration));
}

void ConfigurationTabTest::failedTransferEndsCleanly_data() {
  // Columns: the simulator's fault arguments, whether the failing transfer is an upload, and a
  // text that must appear in the log.
  QTest::addColumn<QStringList>("faults");
  QTest::addColumn<bool>("upload");
  QTest::addColumn<QString>("logged");
  QTest::newRow("download: no reply") << QStringList({"--silent-from", "3"}) << false
                                      << QString("Error: Serial port time out error.");
  QTest::newRow("download: reply not hex")
      << QStringList({"--nonhex-on", "3"}) << false << QString("not hexadecimal");
  QTest::newRow("upload: no reply to a write") << QStringList({"--silent-from", "5"}) << true
                                               << QString("Error: Serial port time out error.");
}

void ConfigurationTabTest::failedTransferEndsCleanly() {
  QFETCH(QStringList, faults);
  QFETCH(bool, upload);
  QFETCH(QString, logged);
  WindowSandbox box;
  VyrSimOptions options;
  // The fault arguments are passed to the simulator as they stand.
  for (const QString& f : faults) options.extraArgs.push_back(f.toStdString());
  auto& sim = box.StartSimulator(options);
  auto& w = box.CreateWindow();
  // An upload needs a held image, so a clean download runs first.
  if (upload) {
    Button(w, "pncfdownload")->click();
    QVERIFY(box.LogText().find("Configuration download finished.") != std::string::npos);
  }
  // The held image and the CTRS value are noted before the failing transfer.
  const std::string held = w.State().ConfigImage.Bytes();
  const int ctrs = qobject_cast<QSpinBox*>(Tab(w).Pages().FindControl("CTRS"))->value();
  Button(w, upload ? "pncfupload" : "pncfdownload")->click();
  const std::string log = box.LogText();
  QVERIFY2(log.find(logged.toStdString()) != std::string::npos, log.c_str());
  QVERIFY2(log.find("finished.") == std::string::npos, log.c_str());
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ButtonsEnabled(w));
  QCOMPARE(qobject_cast<QSpinBox*>(Tab(w).Pages().FindControl("CTRS"))->value(), ctrs);
  // The held image is compared only for a failed download. The test makes no check of it after a
  // failed upload.
  if (!upload) QCOMPARE(w.State().ConfigImage.Bytes(), held);
  (void)sim;
}

// Pictures of the three pages for a look, when SKYBENCH_CONFIG_SHOTS names a
// folder (run under a real X server for real fonts).
void ConfigurationTabTest::screenshots() {
  // Runs only when the environment variable names a folder; otherwise the test is skipped.
  const char* folder = std::getenv("SKYBENCH_CONFIG_SHOTS");
  if (folder == nullptr) QSKIP("SKYBENCH_CONFIG_SHOTS not set");
  WindowSandbox box;
  auto& w = box.CreateWindow();
  w.ShowTab(sky::app::TabIndex::Configuration);
  auto* pages = Child<QTabWidget>(*w.Configuration(), "ConfigPageControl");
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    QCoreApplication::processEvents();
    // The whole window is grabbed, one picture for each page at its top.
    QVERIFY(w.grab().save(QString("%1/config-page-%2.png").arg(folder).arg(i + 1)));
    // The same page scrolled to its middle and to its end.
    auto* area = qobject_cast<QScrollArea*>(pages->widget(i)->findChild<QScrollArea*>());
    QScrollBar* bar = area->verticalScrollBar();
    for (int part : {1, 2}) {
      // Part 1 scrolls to the middle and part 2 to the end. For example, a maximum of 600 gives
      // 300 and then 600.
      bar->setValue(bar->maximum() * part / 2);
      QCoreApplication::processEvents();
      QVERIFY(w.grab().save(QString("%1/config-page-%2-%3.png").arg(folder).arg(i + 1).arg(part)));
    }
  }
}

SKYBENCH_WINDOW_TEST_MAIN(ConfigurationTabTest)
#include "test_configuration_tab.moc"
