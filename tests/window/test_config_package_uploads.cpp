// The uploads of configuration packages against the instrument simulator:
// every page and the configuration's ranges restored, a package of the
// configuration alone still erasing every page, a failed erase stopping
// before any write, and a failure after the erase saying what the instrument
// is left with.
//
// The instruments' contents are made here, preloaded into the simulator and
// compared with its state dumps; the packages are made here byte by byte
// (tests/support/StoredZip.h), or downloaded from another simulator.
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/ConfigurationTab.h"
#include "app/MainWindow.h"
#include "data/FileIO.h"
#include "protocol/DeviceLink.h"
#include "support/PackageFixtures.h"
#include "support/WindowSandbox.h"
#include "tests/support/StoredZip.h"

using namespace sky::test;

namespace fs = std::filesystem;

namespace {

// A package of the configuration and one full display page.
std::string SmallPackage() {
  return StoredZip({{"cf000.dat", Pattern(510, 1)}, {"pg000.dat", UsedPage(4096, 9)}});
}

}  // namespace

class ConfigPackageUploadsTest : public QObject {
  Q_OBJECT

 private slots:
  void uploadRestoresEveryPage_data();
  void uploadRestoresEveryPage();
  void downloadThenUploadRestoresTheFirstInstrument();
  void configurationOnlyErasesEveryPage();
  void failedEraseStops_data();
  void failedEraseStops();
  void failureAfterEraseSaysSo_data();
  void failureAfterEraseSaysSo();
};

void ConfigPackageUploadsTest::uploadRestoresEveryPage_data() {
  QTest::addColumn<QString>("eraseOn");
  // The readings of a flash write under which the erase convention (one
  // byte 0xFF at offset 0 erases the page) holds.
  QTest::newRow("every write at offset 0 erases") << QString("offset0");
  QTest::newRow("only the erase write erases") << QString("erase-write");
}

void ConfigPackageUploadsTest::uploadRestoresEveryPage() {
  QFETCH(QString, eraseOn);
  WindowSandbox box;
  const Instrument x = FirstInstrument();
  const Instrument y = SecondInstrument();
  auto& sim = box.StartSimulator(Preloaded(y, box.Root() + "/y", eraseOn.toStdString()));
  auto& w = box.CreateWindow();

  // The package of the first instrument, made here; one help entry as older
  // packages hold it: the first 2464 bytes, the last 100 of them erased.
  std::vector<ZipMember> members = PackageOf(x, true);
  for (ZipMember& m : members)
    if (m.Name == "hl003.dat") m.Bytes = m.Bytes.substr(0, 2364) + std::string(100, '\xFF');
  const std::string path = box.Root() + "/first.pkg";
  sky::WriteFileAtomic(path, sky::test::StoredZip(members));

  ClickPackageUpload(box, path);
  const std::string log = box.LogText();
  QVERIFY2(log.rfind("Loading configuration package from file: " + path + "...\n", 0) == 0,
           log.c_str());
  for (const char* line :
       {"\nConfiguration erase finished.\n", "\nUploading configuration...\n",
        "\nUploading audio profile block 2...\n", "\nUploading help block 14...\n",
        "\nUploading page block 11...\n", "\nUploading route block 12...\n",
        "\nUploading waypoint block 4...\n", "\nUploading air spaces block 144...\n",
        "\nConfiguration upload finished.\n"})
    QVERIFY2(Contains(log, line), line);
  QVERIFY2(!Contains(log, "WARNING: the"), log.c_str());

  const auto& records = box.Dialogs().Records();
  QCOMPARE(records.size(), std::size_t(2));
  QCOMPARE(records[0].Text, std::string(kUploadWarning));
  QVERIFY(records[1].What == DialogRecord::Kind::OpenFile);
  QCOMPARE(records[1].Text, std::string("Open configuration package file"));
  QCOMPARE(records[1].Request.Folder, w.State().Folders.PackagesDir);
  QCOMPARE(records[1].Request.DefaultSuffix, std::string("pkg"));
  QCOMPARE(records[1].Request.Filters[0].Name, std::string("Kestrix configuration package"));
  QCOMPARE(records[1].Request.Filters[0].Pattern, std::string("*.pkg"));

  // What was sent: every page from offset 0 up to its last byte that is not
  // 0xFF; the audio table ending in 0x00 whole; the older help entry 2364 bytes.
  std::map<int, std::string> pageWrites;
  for (const ZipMember& m : members) {
    if (m.Name == "cf000.dat") continue;
    for (const PackageTestArea& a : PackageTestAreas())
      if (m.Name.compare(0, 2, a.prefix) == 0)
        pageWrites[a.pages[std::size_t(std::stoi(m.Name.substr(2, 3)))]] = WrittenPart(m.Bytes);
  }
  QCOMPARE(pageWrites.at(232).size(), std::size_t(1446));
  QCOMPARE(pageWrites.at(244).size(), std::size_t(2364));
  QCOMPARE(pageWrites.at(240), std::string(2, '\xFF'));
  CheckUploadCalls(SimCalls(sim), x.config, pageWrites);

  // The instrument now holds the first instrument's pages, and its
  // configuration's ranges; the configuration's other bytes are its own.
  for (const int page : AllAreaPages()) {
    std::string expected = x.pages.at(page);
    if (page == 244) expected = expected.substr(0, 2364) + Erased(4096 - 2364);
    QVERIFY2(sim.FlashPage(page) == expected, std::to_string(page).c_str());
  }
  std::string config = y.config;
  for (const auto& [offset, length] : ConfigRanges())
    config.replace(std::size_t(offset), std::size_t(length),
                   x.config.substr(std::size_t(offset), std::size_t(length)));
  QVERIFY(sim.ConfigImage() == config);
  CheckPackageTransferEnded(box);
}

// A package downloaded from one instrument and uploaded to another leaves
// the second with the first one's pages.
void ConfigPackageUploadsTest::downloadThenUploadRestoresTheFirstInstrument() {
  WindowSandbox box;
  const Instrument x = FirstInstrument();
  box.StartSimulator(Preloaded(x, box.Root() + "/x"));
  auto& w = box.CreateWindow();
  const std::string path = w.State().Folders.PackagesDir + "first.pkg";
  ClickPackageDownload(box, true, path);
  QVERIFY2(Contains(box.LogText(), kDownloadFinished), box.LogText().c_str());
  box.Simulator().Stop();

  const Instrument y = SecondInstrument();
  VyrSim second(box.Root() + "/second", Preloaded(y, box.Root() + "/y"));
  w.Link().ComPort = second.DevicePath();
  ClickPackageUpload(box, path);
  QVERIFY2(Contains(box.LogText(), "\nConfiguration upload finished.\n"), box.LogText().c_str());
  for (const int page : AllAreaPages())
    QVERIFY2(second.FlashPage(page) == x.pages.at(page), std::to_string(page).c_str());
  const std::string config = second.ConfigImage();
  for (const auto& [offset, length] : ConfigRanges())
    QVERIFY(config.substr(std::size_t(offset), std::size_t(length)) ==
            x.config.substr(std::size_t(offset), std::size_t(length)));
  QVERIFY(config.substr(0, 4) == y.config.substr(0, 4));
  CheckPackageTransferEnded(box);
}

// A package of the configuration alone (with entries that belong to no
// area) still erases all 187 pages, then writes the 15 ranges.
void ConfigPackageUploadsTest::configurationOnlyErasesEveryPage() {
  WindowSandbox box;
  const Instrument y = SecondInstrument();
  auto& sim = box.StartSimulator(Preloaded(y, box.Root() + "/y"));
  box.CreateWindow();
  const std::string config = Pattern(510, 11);
  const std::string path = box.Root() + "/config-only.pkg";
  sky::WriteFileAtomic(path, sky::test::StoredZip({{"readme.txt", "hello"},
                                                   {"au002.dat", Pattern(1446, 1)},
                                                   {"cf000.dat", config},
                                                   {"as144.dat", Pattern(4096, 2)},
                                                   {"pg011.dat", Pattern(4096, 3)}}));
  ClickPackageUpload(box, path);
  const std::string log = box.LogText();
  QVERIFY2(Contains(log,
                    "\nSkipped entries that belong to no instrument area: readme.txt, "
                    "au002.dat, as144.dat, pg011.dat.\n"),
           log.c_str());
  QVERIFY2(Contains(log, "\nConfiguration erase finished.\n"), log.c_str());
  QVERIFY2(Contains(log, "\nUploading configuration...\n"), log.c_str());
  QVERIFY2(Contains(log, "\nConfiguration upload finished.\n"), log.c_str());
  CheckUploadCalls(SimCalls(sim), config, {});
  for (const int page : AllAreaPages())
    QVERIFY2(sim.FlashPage(page) == Erased(4096), std::to_string(page).c_str());
  CheckPackageTransferEnded(box);
}

void ConfigPackageUploadsTest::failedEraseStops_data() {
  QTest::addColumn<QStringList>("faults");
  QTest::addColumn<int>("failingErase");  // 1-based
  QTest::addColumn<QString>("logged");
  // Sentences 1 and 2 identify the instrument; erase k is sentence k + 2.
  QTest::newRow("the first erase") << QStringList({"--bad-checksum-on", "3"}) << 1
                                   << QString("Error: NMEA parse checksum error.");
  QTest::newRow("an erase of a help page") << QStringList({"--bad-checksum-on", "10"}) << 8
                                           << QString("Error: NMEA parse checksum error.");
  QTest::newRow("no reply to an airspace erase") << QStringList({"--silent-from", "60"}) << 58
                                                 << QString("Error: Serial port time out error.");
  QTest::newRow("the last erase") << QStringList({"--bad-checksum-on", "189"}) << 187
                                  << QString("Error: NMEA parse checksum error.");
}

void ConfigPackageUploadsTest::failedEraseStops() {
  QFETCH(QStringList, faults);
  QFETCH(int, failingErase);
  QFETCH(QString, logged);
  WindowSandbox box;
  VyrSimOptions options;
  options.extraArgs = {faults[0].toStdString(), faults[1].toStdString()};
  auto& sim = box.StartSimulator(options);
  box.CreateWindow();
  const std::string path = box.Root() + "/small.pkg";
  sky::WriteFileAtomic(path, SmallPackage());
  ClickPackageUpload(box, path);
  const std::string log = box.LogText();
  const int page = AllAreaPages()[std::size_t(failingErase - 1)];
  QVERIFY2(Contains(log, logged.toStdString()), log.c_str());
  QVERIFY2(Contains(log, "\nWARNING: the erase stopped at page " + std::to_string(page) +
                             " and nothing was written."),
           log.c_str());
  const std::string erasedBefore = " The " + std::to_string(failingErase - 1) +
                                   " pages erased before it are empty now: please upload the "
                                   "configuration package again.";
  QVERIFY2(Contains(log, erasedBefore) == (failingErase > 1), log.c_str());
  QVERIFY2(!Contains(log, "Configuration erase finished."), log.c_str());
  QVERIFY2(!Contains(log, "Uploading"), log.c_str());
  QVERIFY2(!Contains(log, "Configuration upload finished."), log.c_str());
  // The identification, the erases up to the failing one, and nothing more:
  // no restart, no second connection, no write.
  const std::vector<SimCall> calls = SimCalls(sim);
  QCOMPARE(int(calls.size()), 2 + failingErase);
  for (int k = 0; k < failingErase; ++k) {
    QCOMPARE(calls[std::size_t(2 + k)].page, AllAreaPages()[std::size_t(k)]);
    QCOMPARE(calls[std::size_t(2 + k)].data, std::string("\xFF"));
  }
  CheckPackageTransferEnded(box);
}

void ConfigPackageUploadsTest::failureAfterEraseSaysSo_data() {
  QTest::addColumn<QStringList>("faults");
  QTest::addColumn<QString>("logged");
  // Sentences 1 and 2 identify; 3 to 189 erase; 190 restarts; 191 identifies
  // for the writes, which follow from 192: the configuration's 15 ranges,
  // then the display page's 38 chunks.
  QTest::newRow("the second connection fails")
      << QStringList({"--vanish-on", "191"}) << QString("Unable to connect to device...");
  QTest::newRow("the first write fails")
      << QStringList({"--bad-checksum-on", "192"}) << QString("Error: NMEA parse checksum error.");
  QTest::newRow("no reply to a later write")
      << QStringList({"--silent-from", "230"}) << QString("Error: Serial port time out error.");
}

void ConfigPackageUploadsTest::failureAfterEraseSaysSo() {
  QFETCH(QStringList, faults);
  QFETCH(QString, logged);
  WindowSandbox box;
  VyrSimOptions options;
  options.extraArgs = {faults[0].toStdString(), faults[1].toStdString()};
  auto& sim = box.StartSimulator(options);
  box.CreateWindow();
  const std::string path = box.Root() + "/small.pkg";
  sky::WriteFileAtomic(path, SmallPackage());
  ClickPackageUpload(box, path);
  const std::string log = box.LogText();
  QVERIFY2(Contains(log, "\nConfiguration erase finished.\n"), log.c_str());
  QVERIFY2(Contains(log, logged.toStdString()), log.c_str());
  QVERIFY2(Contains(log, kErasedWarning), log.c_str());
  QVERIFY2(!Contains(log, "Configuration upload finished."), log.c_str());
  // The erase was complete: 187 erases and the restart.
  const std::vector<SimCall> calls = SimCalls(sim);
  QVERIFY(calls.size() >= 190);
  QCOMPARE(calls[189].name, std::string("PKXFRST"));
  QCOMPARE(CountCalls(calls, "PKXFRST"), 1);  // no restart after the failure
  CheckPackageTransferEnded(box);
}

SKYBENCH_WINDOW_TEST_MAIN(ConfigPackageUploadsTest)
#include "test_config_package_uploads.moc"
