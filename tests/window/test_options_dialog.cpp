// The options dialog, the settings file and the data folders.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "app/AppSettings.h"
#include "app/ConfigPages.h"
#include "app/ConfigurationTab.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "data/FileIO.h"
#include "support/WindowSandbox.h"

using sky::IniFile;
using sky::test::DialogRecord;
using sky::test::WindowSandbox;
namespace fs = std::filesystem;

namespace {

// The ten folders expected directly below the Kestrix root once the folders are set up.
// setupFoldersCreatesTheTree compares them, sorted, with what is on disk, and the checks that
// expect 10 entries rely on this count.
const char* const kDataFolders[] = {"AirSpaces",  "Maps",    "Helps",   "Sounds",
                                    "Waypoints",  "Routes",  "Flights", "Configurations",
                                    "RasterMaps", "Packages"};

// Finds the named child control of type W. If it is missing, qFatal ends the whole run at once, so
// a renamed control never leads to a null dereference inside a check.
template <class W>
W* Child(QDialog& d, const char* name) {
  W* w = d.findChild<W*>(name);
  if (w == nullptr) qFatal("no control %s", name);
  return w;
}

std::string Key(const std::string& path, const char* key) {
  // Reads one key of the [Application] section. The fallback "<missing>" keeps an absent key from
  // matching an expected empty value, as with KestrixPath in cancelRewritesCurrentValues.
  return IniFile(path).ReadString("Application", key, "<missing>");
}

// Folders directly below `folder`, sorted.
QStringList Entries(const std::string& folder) {
  QStringList names;
  // The error_code overload makes a missing folder yield an empty list instead of throwing, so a
  // size check fails as a normal comparison.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    names << QString::fromStdString(e.path().filename().string());
  // Sorted because directory_iterator order is unspecified and the lists are compared whole.
  names.sort();
  return names;
}

}  // namespace

// Each private slot runs as one test case. The _data slot supplies the rows for the slot of the
// same name.
class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogControls();
  void confirmStoresEveryKey();
  void cancelRewritesCurrentValues();
  void sameUnitAgainCompletesAnEarlierConversion();
  void pastedLineBreaksCannotAddSettings();
  void untouchedLatin1TextsKeepTheirBytes();
  void settingsThatAreNotChoicesReadAsZero_data();
  void settingsThatAreNotChoicesReadAsZero();
  void setupFoldersCreatesTheTree();
  void kestrixPathWithMissingParentCreatesNothing();
};

void OptionsDialogTest::dialogControls() {
  // The arguments are the coordinate format, altitude units, speed units, map URL and folder, in
  // that order. The checks below show that 2, 1 and 0 preselect rgcoords2, rgunits1 and
  // rgspeedunits0.
  sky::app::TSOptions d({2, 1, 0, "http://127.0.0.1/kestrix/srtm/", "/data"});
  QCOMPARE(d.windowTitle(), QString("Options"));
  // Each group box is read through its "title" property, so any widget class that exposes that
  // property passes.
  QCOMPARE(Child<QWidget>(d, "rgcoords")->property("title").toString(),
           QString("Coordinate format"));
  QCOMPARE(Child<QWidget>(d, "rgunits")->property("title").toString(),
           QString("Waypoint altitude units"));
  QCOMPARE(Child<QWidget>(d, "rgspeedunits")->property("title").toString(), QString("Speed units"));
  const std::pair<const char*, const char*> radios[] = {
      {"rgcoords0", "DD.DDDDD"},      {"rgcoords1", "DD MM.MMM"}, {"rgcoords2", "DD MM SS.SS"},
      {"rgunits0", "Decimal meters"}, {"rgunits1", "Feets"},      {"rgspeedunits0", "Kilometers"},
      {"rgspeedunits1", "Miles"}};
  for (const auto& [name, text] : radios)
    QCOMPARE(Child<QRadioButton>(d, name)->text(), QString(text));
  // Three columns: the coordinate choices sit side by side.
  QCOMPARE(Child<QRadioButton>(d, "rgcoords0")->y(), Child<QRadioButton>(d, "rgcoords2")->y());
  QCOMPARE(Child<QLabel>(d, "lbmapurl")->text(), QString("Maps URL"));
  QCOMPARE(Child<QLabel>(d, "lbkestrixpath")->text(),
           QString("Kestrix folder location (empty for default)"));
  QCOMPARE(Child<QPushButton>(d, "pnconfirm")->text(), QString("Confirm"));
  QCOMPARE(Child<QPushButton>(d, "pncancel")->text(), QString("Cancel"));

  // Loaded from the values given.
  QVERIFY(Child<QRadioButton>(d, "rgcoords2")->isChecked());
  QVERIFY(Child<QRadioButton>(d, "rgunits1")->isChecked());
  QVERIFY(Child<QRadioButton>(d, "rgspeedunits0")->isChecked());
  QCOMPARE(Child<QLineEdit>(d, "edmapurl")->text(), QString("http://127.0.0.1/kestrix/srtm/"));
  QCOMPARE(Child<QLineEdit>(d, "edkestrixpath")->text(), QString("/data"));
}

void OptionsDialogTest::confirmStoresEveryKey() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  // The spy is made before the dialog opens, so an emission during Confirm is counted.
  QSignalSpy unitChanges(&w, &sky::app::TSMain::AltitudeUnitChanged);
  const std::string data = box.Root() + "/data";
  // The folder must exist before Confirm. kestrixPathWithMissingParentCreatesNothing shows that a
  // path whose parent is missing creates nothing.
  fs::create_directories(data);

  // The queued callback handles the next dialog that opens. It sets every control away from its
  // default, clicks Confirm and returns the dialog's result.
  box.Dialogs().QueueDialog([&](QDialog& d) {
    Child<QRadioButton>(d, "rgcoords1")->setChecked(true);
    Child<QRadioButton>(d, "rgunits1")->setChecked(true);
    Child<QRadioButton>(d, "rgspeedunits1")->setChecked(true);
    Child<QLineEdit>(d, "edmapurl")->setText("http://127.0.0.1:8080/kestrix/srtm/");
    Child<QLineEdit>(d, "edkestrixpath")->setText(QString::fromStdString(data));
    QTest::mouseClick(Child<QPushButton>(d, "pnconfirm"), Qt::LeftButton);
    return d.result();
  });
  // Clicking the real button also checks how the button is wired to its slot. The other tests call
  // pnoptionsClick directly.
  QTest::mouseClick(w.findChild<QPushButton*>("pnoptions"), Qt::LeftButton);

  // Exactly one dialog opened, and it is recorded by its class name.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Dialog),
           std::vector<std::string>{"sky::app::TSOptions"});
  const std::string cfg = box.SettingsPath();
  // The settings file is named after the executable.
  QCOMPARE(cfg, box.ConfigHome() + "/window_test_options_dialog.cfg");
  QCOMPARE(Key(cfg, "CoordFmt"), std::string("1"));
  QCOMPARE(Key(cfg, "Units"), std::string("1"));
  QCOMPARE(Key(cfg, "SpeedUnits"), std::string("1"));
  QCOMPARE(Key(cfg, "MapURL"), std::string("http://127.0.0.1:8080/kestrix/srtm/"));
  QCOMPARE(Key(cfg, "KestrixPath"), data);
  QCOMPARE(w.State().CoordFmt, std::int16_t(1));
  QCOMPARE(w.State().Units, std::int16_t(1));
  QCOMPARE(w.State().SpeedUnits, std::int16_t(1));
  // The signal fires once, carrying the old unit 0 and the new unit 1.
  QCOMPARE(unitChanges.count(), 1);
  QCOMPARE(unitChanges[0][0].toInt(), 0);
  QCOMPARE(unitChanges[0][1].toInt(), 1);

  // The new folder location takes effect at once.
  QCOMPARE(w.State().Folders.Root, data + "/Kestrix/");
  QCOMPARE(w.State().Folders.VersionsFile, data + "/Kestrix//kestrix.inf");
  QCOMPARE(Entries(data + "/Kestrix").size(), 10);

  // A program started afterwards reads what was stored.
  box.CreateWindow(false);
  QCOMPARE(box.Window().State().Units, std::int16_t(1));
  QCOMPARE(box.Window().State().KestrixPath, data);
}

void OptionsDialogTest::cancelRewritesCurrentValues() {
  WindowSandbox box;
  // The file has no SpeedUnits or KestrixPath key, and it has an unrelated ComPort key that must
  // survive.
  box.WriteSettings(
      "[Application]\nComPort=Autosearch\nUnits=1\nCoordFmt=2\n"
      "MapURL=http://127.0.0.1/kestrix/srtm/\n");
  sky::app::TSMain& w = box.CreateWindow();
  QSignalSpy unitChanges(&w, &sky::app::TSMain::AltitudeUnitChanged);
  bool shownCurrent = false;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    // The controls can only be checked while the dialog is open, so the result goes into a flag
    // that is verified after it closes.
    shownCurrent = Child<QRadioButton>(d, "rgunits1")->isChecked() &&
                   Child<QRadioButton>(d, "rgcoords2")->isChecked() &&
                   Child<QRadioButton>(d, "rgspeedunits0")->isChecked() &&
                   Child<QLineEdit>(d, "edmapurl")->text() == "http://127.0.0.1/kestrix/srtm/";
    // These edits must be discarded by Cancel.
    Child<QRadioButton>(d, "rgunits0")->setChecked(true);
    Child<QLineEdit>(d, "edkestrixpath")->setText("/nowhere");
    QTest::mouseClick(Child<QPushButton>(d, "pncancel"), Qt::LeftButton);
    return d.result();
  });
  w.pnoptionsClick();
  QVERIFY(shownCurrent);

  // Cancel still writes the file, but with the values in force before the dialog opened and not
  // the edited ones.
  const std::string cfg = box.SettingsPath();
  QCOMPARE(Key(cfg, "Units"), std::string("1"));
  QCOMPARE(Key(cfg, "CoordFmt"), std::string("2"));
  QCOMPARE(Key(cfg, "SpeedUnits"), std::string("0"));  // missing before: written now
  QCOMPARE(Key(cfg, "MapURL"), std::string("http://127.0.0.1/kestrix/srtm/"));
  // An empty value, rather than "<missing>", shows that the key was written empty and not skipped.
  QCOMPARE(Key(cfg, "KestrixPath"), std::string(""));
  QCOMPARE(Key(cfg, "ComPort"), std::string("Autosearch"));
  QCOMPARE(w.State().Units, std::int16_t(1));
  QCOMPARE(w.State().KestrixPath, std::string());
  // No signal fires, because the unit in force did not change.
  QCOMPARE(unitChanges.count(), 0);
}

void OptionsDialogTest::sameUnitAgainCompletesAnEarlierConversion() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  QSignalSpy unitChanges(&w, &sky::app::TSMain::AltitudeUnitChanged);
  sky::app::ConfigurationTab& config = *w.Configuration();
  // Queues a dialog that selects one units radio and confirms, then opens the options through the
  // slot.
  auto confirmUnits = [&](const char* radio) {
    box.Dialogs().QueueDialog([radio](QDialog& d) {
      Child<QRadioButton>(d, radio)->setChecked(true);
      QTest::mouseClick(Child<QPushButton>(d, "pnconfirm"), Qt::LeftButton);
      return d.result();
    });
    w.pnoptionsClick();
  };

  // An incomplete polar text keeps the pages in metres while feet is set.
  config.Pages().SetText("P1", "09");
  confirmUnits("rgunits1");
  QCOMPARE(w.State().Units, std::int16_t(1));
  // The setting is feet, but the pages stay in metres while the polar text is incomplete.
  QCOMPARE(config.ShownUnits(), 0);

  // Completed, and feet confirmed once more: the pages follow at once.
  config.Pages().SetText("P1", "0905.1599.0833");
  // Confirming the unit that is already set still makes the pages convert, because the count below
  // shows no second signal drove this conversion.
  confirmUnits("rgunits1");
  QCOMPARE(config.ShownUnits(), 1);
  QCOMPARE(unitChanges.count(), 1);  // the setting itself changed only once
}

void OptionsDialogTest::pastedLineBreaksCannotAddSettings() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  const std::string data = box.Root() + "/data";
  fs::create_directories(data);
  // A line edit keeps the line breaks of pasted text.
  box.Dialogs().QueueDialog([&](QDialog& d) {
    // If the line breaks survived, "Units=1" could land on its own line as a separate key. The
    // text is expected joined instead, giving ".../srtm/Units=1".
    Child<QLineEdit>(d, "edmapurl")->setText("http://127.0.0.1/kestrix/srtm/\nUnits=1\r\n");
    // The trailing newline must go too, or the folders would be made under a path that ends in a
    // line break.
    Child<QLineEdit>(d, "edkestrixpath")->setText(QString::fromStdString(data) + "\n");
    QTest::mouseClick(Child<QPushButton>(d, "pnconfirm"), Qt::LeftButton);
    return d.result();
  });
  w.pnoptionsClick();

  QCOMPARE(w.State().MapURL, std::string("http://127.0.0.1/kestrix/srtm/Units=1"));
  QCOMPARE(w.State().KestrixPath, data);
  QCOMPARE(Entries(data + "/Kestrix").size(), 10);  // the folders went where they were meant to
  const std::string cfg = box.SettingsPath();
  QCOMPARE(Key(cfg, "MapURL"), w.State().MapURL);
  // The file still holds 0, and the new window below reads 0, so the pasted line did not become a
  // setting.
  QCOMPARE(Key(cfg, "Units"), std::string("0"));
  box.CreateWindow(false);
  QCOMPARE(box.Window().State().Units, std::int16_t(0));
  QCOMPARE(box.Window().State().KestrixPath, data);
}

// A map URL and a data folder stored in Latin-1 are shown as they read and,
// left as shown, stored again byte for byte; a text the user changed is
// stored as UTF-8.
void OptionsDialogTest::untouchedLatin1TextsKeepTheirBytes() {
  WindowSandbox box;
  // A single Latin-1 byte, which is not valid UTF-8 on its own.
  const std::string url = "http://127.0.0.1/cart\xE9s/";
  const std::string data = box.Root() +
                           "/donn\xE9"
                           "es";
  fs::create_directories(data);
  box.WriteSettings("[Application]\nMapURL=" + url + "\nKestrixPath=" + data + "\n");
  sky::app::TSMain& w = box.CreateWindow();
  // The Latin-1 folder path is used as read when the window starts.
  QCOMPARE(w.State().Folders.Root, data + "/Kestrix/");

  QString shownUrl, shownPath;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    shownUrl = Child<QLineEdit>(d, "edmapurl")->text();
    shownPath = Child<QLineEdit>(d, "edkestrixpath")->text();
    // Only the units change, so both texts are left exactly as shown.
    Child<QRadioButton>(d, "rgunits1")->setChecked(true);
    QTest::mouseClick(Child<QPushButton>(d, "pnconfirm"), Qt::LeftButton);
    return d.result();
  });
  w.pnoptionsClick();
  // The edit shows the Latin-1 byte decoded, written here in its UTF-8 form.
  QCOMPARE(shownUrl, QString::fromUtf8("http://127.0.0.1/cart\xC3\xA9s/"));
  QCOMPARE(shownPath, QString::fromStdString(box.Root()) + QString::fromUtf8("/donn\xC3\xA9"
                                                                             "es"));
  const std::string cfg = box.SettingsPath();
  // The stored bytes come back unchanged, not re-encoded from what the edit displayed.
  QCOMPARE(Key(cfg, "MapURL"), url);
  QCOMPARE(Key(cfg, "KestrixPath"), data);
  QCOMPARE(Key(cfg, "Units"), std::string("1"));
  QCOMPARE(w.State().MapURL, url);
  QCOMPARE(w.State().KestrixPath, data);
  // Folders found under the Latin-1 path mean no second tree was made under a UTF-8 spelling.
  QCOMPARE(Entries(data + "/Kestrix").size(), 10);  // still the same folder

  // Changed by the user: what the edit holds, as UTF-8.
  box.Dialogs().QueueDialog([&](QDialog& d) {
    QLineEdit* edit = Child<QLineEdit>(d, "edmapurl");
    // Focus plus end(false) puts the cursor at the end with nothing selected, so the typed
    // character is appended rather than replacing the text.
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, "x");
    QTest::mouseClick(Child<QPushButton>(d, "pnconfirm"), Qt::LeftButton);
    return d.result();
  });
  w.pnoptionsClick();
  // Once edited, the whole URL is stored as UTF-8: the Latin-1 byte becomes two bytes, then "x".
  // The untouched folder keeps its Latin-1 bytes.
  QCOMPARE(Key(cfg, "MapURL"), std::string("http://127.0.0.1/cart\xC3\xA9s/x"));
  QCOMPARE(Key(cfg, "KestrixPath"), data);
}

void OptionsDialogTest::settingsThatAreNotChoicesReadAsZero_data() {
  // Each row gives a stored text and the unit expected from it. Only "1" is a valid choice, and
  // every other row must read as 0.
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("units");
  QTest::newRow("feet") << "1" << 1;
  QTest::newRow("not a number") << "feet" << 0;
  QTest::newRow("trailing text") << "1x" << 0;
  // 7 is outside the range of both settings, so it reads as 0 and is not clamped.
  QTest::newRow("out of range") << "7" << 0;
  QTest::newRow("negative") << "-1" << 0;
  QTest::newRow("empty") << "" << 0;
}

void OptionsDialogTest::settingsThatAreNotChoicesReadAsZero() {
  QFETCH(QString, value);
  QFETCH(int, units);
  WindowSandbox box;
  // The same text goes into Units and CoordFmt, so each row checks both parsers.
  box.WriteSettings("[Application]\nUnits=" + value.toStdString() +
                    "\nCoordFmt=" + value.toStdString() + "\n");
  sky::app::TSMain& w = box.CreateWindow(false);
  QCOMPARE(int(w.State().Units), units);
  QCOMPARE(int(w.State().CoordFmt), units);
}

void OptionsDialogTest::setupFoldersCreatesTheTree() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();  // first showing sets the folders up
  // No KestrixPath is stored, so the root falls back to Documents/Kestrix under the sandbox home.
  const std::string root = box.Home() + "/Documents/Kestrix";
  QStringList expected;
  for (const char* f : kDataFolders) expected << f;
  expected.sort();
  QCOMPARE(Entries(root), expected);  // tmppack is not made here
  const sky::app::DataFolders& f = w.State().Folders;
  // The doubled slash comes from joining the root with "/Flights/" and is pinned exactly, so
  // changing how paths are joined breaks these checks.
  QCOMPARE(f.FlightsDir, root + "//Flights/");
  QCOMPARE(f.TmpPackDir, root + "//tmppack/");
  QCOMPARE(f.VersionsFile, root + "//kestrix.inf");
  QVERIFY(fs::is_directory(f.RasterMapsDir));
  // The tmppack path is set, but the folder is not created.
  QVERIFY(!fs::exists(f.TmpPackDir));

  // A folder removed later is made again, the others are left alone.
  const std::string marker = f.WaypointsDir + "keep.kxt";
  // A file inside Waypoints shows whether SetupFolders clears or remakes existing folders.
  sky::WriteFileAtomic(marker, "x");
  fs::remove(f.MapsDir);
  // Calling SetupFolders again restores only the removed Maps folder and leaves the marker in
  // place.
  w.SetupFolders();
  QVERIFY(fs::is_directory(f.MapsDir));
  QVERIFY(fs::exists(marker));
}

void OptionsDialogTest::kestrixPathWithMissingParentCreatesNothing() {
  WindowSandbox box;
  const std::string missing = box.Root() + "/not-there";
  box.WriteSettings("[Application]\nKestrixPath=" + missing + "\n");
  sky::app::TSMain& w = box.CreateWindow();
  // The root is still derived from the stored path even though its parent is missing.
  QCOMPARE(w.State().Folders.Root, missing + "/Kestrix/");
  QVERIFY(!fs::exists(missing));
  // Nothing is created at the stored path or at the default location, and no dialog or message is
  // recorded.
  QVERIFY(!fs::exists(box.Home() + "/Documents"));
  QVERIFY(box.Dialogs().Records().empty());
}

SKYBENCH_WINDOW_TEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
