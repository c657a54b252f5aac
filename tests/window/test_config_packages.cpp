// The configuration packages of the Configuration tab against the instrument
// simulator, downloads and refusals: a download holds every area's bytes, a
// failed read writes no package, a package that cannot be uploaded whole is
// refused before anything is sent, and cancelled actions send nothing. The
// uploads are in test_config_package_uploads.cpp.
//
// The instruments' contents are made here, preloaded into the simulator and
// compared with its state dumps; the packages uploaded are made here byte by
// byte (tests/support/StoredZip.h) and the packages downloaded are read by
// Python's zipfile.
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

class ConfigPackagesTest : public QObject {
  Q_OBJECT

 private slots:
  void downloadHoldsEveryArea_data();
  void downloadHoldsEveryArea();
  void failedDownloadWritesNoPackage_data();
  void failedDownloadWritesNoPackage();
  void unwritablePackageIsReported();
  void refusedPackageSendsNothing_data();
  void refusedPackageSendsNothing();
  void cancelledActionsSendNothing();
  void noInstrument();
};

void ConfigPackagesTest::downloadHoldsEveryArea_data() {
  QTest::addColumn<bool>("withLists");
  QTest::newRow("with routes and waypoints") << true;
  QTest::newRow("without routes and waypoints") << false;
}

void ConfigPackagesTest::downloadHoldsEveryArea() {
  QFETCH(bool, withLists);
  WindowSandbox box;
  const Instrument x = FirstInstrument();
  auto& sim = box.StartSimulator(Preloaded(x, box.Root() + "/x"));
  auto& w = box.CreateWindow();
  w.Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  // The simulator holds the pages made here.
  QVERIFY(sim.FlashPage(256) == x.pages.at(256));
  QVERIFY(sim.ConfigImage() == x.config);

  // A package of the same name exists (its entries must not remain), and a
  // work folder was left over with files in it (none may reach the package).
  const std::string path = w.State().Folders.PackagesDir + "PK-20261210-2105.pkg";
  sky::WriteFileAtomic(path, sky::test::StoredZip({{"zz000.dat", "old"}, {"as000.dat", "old"}}));
  fs::create_directories(WorkFolder(w));
  sky::WriteFileAtomic(WorkFolder(w) + "/readme.txt", "left over");
  sky::WriteFileAtomic(WorkFolder(w) + "/as143.dat", "left over");

  ClickPackageDownload(box, withLists, path);
  const std::string log = box.LogText();
  QVERIFY2(log.rfind("Configuration package downloading...\n", 0) == 0, log.c_str());
  QVERIFY2(log.size() >= std::strlen(kDownloadFinished) &&
               log.compare(log.size() - std::strlen(kDownloadFinished), std::string::npos,
                           kDownloadFinished) == 0,
           log.c_str());
  for (const char* line : {"\nConfiguration download finished.\n", "\nAudio download finished. 0\n",
                           "\nAudio download finished. 1\n", "\nHelp download finished. 13\n",
                           "\nPage download finished. 10\n",
                           "\nAir spaces download finished. 143\n", "Kbytes transferred\n"})
    QVERIFY2(Contains(log, line), line);
  QCOMPARE(Contains(log, "\nRoutes download finished. 11\n"), withLists);
  QCOMPARE(Contains(log, "\nWaypoints download finished. 3\n"), withLists);

  // The dialogs.
  const auto& records = box.Dialogs().Records();
  QCOMPARE(records.size(), std::size_t(2));
  QCOMPARE(records[0].Text, std::string(kListsQuestion));
  QVERIFY(records[1].What == DialogRecord::Kind::SaveFile);
  QCOMPARE(records[1].Text, std::string("Save configuration package file as"));
  QCOMPARE(records[1].Request.Folder, w.State().Folders.PackagesDir);
  QCOMPARE(records[1].Request.FileName, std::string("PK-20261210-2105"));
  QCOMPARE(records[1].Request.DefaultSuffix, std::string("pkg"));
  QCOMPARE(records[1].Request.Filters.size(), std::size_t(1));
  QCOMPARE(records[1].Request.Filters[0].Name, std::string("Kestrix configuration package file"));
  QCOMPARE(records[1].Request.Filters[0].Pattern, std::string("*.pkg"));

  // The package, as Python reads it: every area's bytes, nothing else.
  std::string why;
  const std::vector<ZipMember> read = sky::test::PythonZipEntries(path, box.Root(), why);
  const std::vector<ZipMember> expected = PackageOf(x, withLists);
  QCOMPARE(int(expected.size()), withLists ? 188 : 172);
  QVERIFY2(read.size() == expected.size(), why.c_str());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QCOMPARE(read[i].Name, expected[i].Name);
    QVERIFY2(read[i].Bytes == expected[i].Bytes, expected[i].Name.c_str());
  }

  // The reads: the configuration, then each area's pages; help pages in two
  // reads (the instrument answers at most 2464 bytes of them at a time).
  std::vector<SimCall> reads;
  for (const SimCall& c : SimCalls(sim))
    if (c.name == "PKXFRMM") reads.push_back(c);
  std::vector<std::vector<int>> want = {{0, 0, 0, 510}};
  for (const PackageTestArea& a : PackageTestAreas()) {
    if (a.list && !withLists) continue;
    for (const int page : a.pages) {
      if (a.size == 2784) {
        want.push_back({1, page, 0, 2464});
        want.push_back({1, page, 2464, 320});
      } else {
        want.push_back({1, page, 0, int(a.size)});
      }
    }
  }
  QCOMPARE(reads.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    QVERIFY2((std::vector<int>{reads[i].type, reads[i].page, reads[i].offset, reads[i].length}) ==
                 want[i],
             std::to_string(i).c_str());
  QCOMPARE(CountCalls(SimCalls(sim), "PKXFWMM"), 0);
  CheckPackageTransferEnded(box);
  // Only the package is left in the packages folder.
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(w.State().Folders.PackagesDir))
    files.push_back(e.path().filename());
  QCOMPARE(files, std::vector<std::string>({"PK-20261210-2105.pkg"}));
}

void ConfigPackagesTest::failedDownloadWritesNoPackage_data() {
  QTest::addColumn<QStringList>("faults");
  QTest::addColumn<int>("failingRead");  // 1-based number of the read that fails
  QTest::addColumn<QString>("logged");
  // Sentences 1 and 2 identify the instrument; the reads follow: the
  // configuration (read 1), the two audio tables, then two reads per help page.
  QTest::newRow("bad checksum inside the help group")
      << QStringList({"--bad-checksum-on", "10"}) << 8
      << QString("Error: NMEA parse checksum error.");
  QTest::newRow("help reply cut short") << QStringList({"--short-reply-on", "7"}) << 5
                                        << QString(
                                               "at hl000.dat: the instrument sent 160 bytes "
                                               "instead of 320");
  QTest::newRow("display page not hexadecimal")
      << QStringList({"--nonhex-on", "40"}) << 38 << QString("not hexadecimal text");
  QTest::newRow("no reply inside the airspace group")
      << QStringList({"--silent-from", "100"}) << 98
      << QString("Error: Serial port time out error.");
  QTest::newRow("the last read fails") << QStringList({"--bad-checksum-on", "204"}) << 202
                                       << QString("Error: NMEA parse checksum error.");
}

void ConfigPackagesTest::failedDownloadWritesNoPackage() {
  QFETCH(QStringList, faults);
  QFETCH(int, failingRead);
  QFETCH(QString, logged);
  WindowSandbox box;
  VyrSimOptions options = Preloaded(FirstInstrument(), box.Root() + "/x");
  for (const QString& f : faults) options.extraArgs.push_back(f.toStdString());
  auto& sim = box.StartSimulator(options);
  auto& w = box.CreateWindow();
  // An earlier package of that name stays as it was.
  const std::string path = w.State().Folders.PackagesDir + "chosen.pkg";
  sky::WriteFileAtomic(path, "an earlier package");

  ClickPackageDownload(box, true, path);
  const std::string log = box.LogText();
  QVERIFY2(Contains(log, logged.toStdString()), log.c_str());
  QVERIFY2(Contains(log, "The configuration package was not written."), log.c_str());
  QVERIFY2(!Contains(log, kDownloadFinished), log.c_str());
  QVERIFY2(Contains(log, "Kbytes transferred"), log.c_str());
  QCOMPARE(sky::ReadWholeFile(path), std::string("an earlier package"));
  // The reads stopped at the failing one.
  QCOMPARE(CountCalls(SimCalls(sim), "PKXFRMM"), failingRead);
  CheckPackageTransferEnded(box);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(w.State().Folders.PackagesDir))
    files.push_back(e.path().filename());
  QCOMPARE(files, std::vector<std::string>({"chosen.pkg"}));
}

// Every read succeeded but the package cannot be written: the log says why
// and nothing is left behind.
void ConfigPackagesTest::unwritablePackageIsReported() {
  WindowSandbox box;
  box.StartSimulator();
  auto& w = box.CreateWindow();
  const std::string path = box.Root() + "/missing/p.pkg";
  ClickPackageDownload(box, false, path);
  const std::string log = box.LogText();
  QVERIFY2(Contains(log, "\nAir spaces download finished. 143\n"), log.c_str());
  QVERIFY2(Contains(log, "\nThe configuration package was not written: Cannot write file \"" +
                             path + "\""),
           log.c_str());
  QVERIFY2(!Contains(log, kDownloadFinished), log.c_str());
  QVERIFY(!fs::exists(box.Root() + "/missing"));
  CheckPackageTransferEnded(box);
  QVERIFY(w.Link().Idle);
}

void ConfigPackagesTest::refusedPackageSendsNothing_data() {
  QTest::addColumn<QByteArray>("archive");
  QTest::addColumn<QString>("reason");
  const std::string cf = Pattern(510, 1);
  const auto zip = [](const std::vector<ZipMember>& m) {
    const std::string z = sky::test::StoredZip(m);
    return QByteArray(z.data(), qsizetype(z.size()));
  };
  const std::string good =
      sky::test::StoredZip({{"cf000.dat", cf}, {"pg000.dat", Pattern(4096, 2)}});
  std::string flipped = good;
  flipped[30 + 9 + 510 + 30 + 9 + 2000] ^= 0x01;
  QTest::newRow("a parent folder") << zip({{"cf000.dat", cf}, {"../x", "escaped"}})
                                   << QString("its entry \"../x\" is not a bare file name");
  QTest::newRow("an absolute name")
      << zip({{"/tmp/skybench-package-x", "escaped"}, {"cf000.dat", cf}})
      << QString("its entry \"/tmp/skybench-package-x\" is not a bare file name");
  QTest::newRow("an entry longer than its area")
      << zip({{"cf000.dat", cf}, {"au001.dat", Pattern(1447, 2)}})
      << QString("its entry au001.dat holds 1447 bytes, more than the 1446 of its area");
  QTest::newRow("a configuration too short")
      << zip({{"cf000.dat", cf.substr(0, 273)}})
      << QString("its entry cf000.dat holds 273 bytes, fewer");
  QTest::newRow("cut short") << QByteArray(good.data(), qsizetype(good.size() - 30))
                             << QString("it is no readable zip archive");
  QTest::newRow("damaged entry") << QByteArray(flipped.data(), qsizetype(flipped.size()))
                                 << QString("its entry pg000.dat is damaged");
  QTest::newRow("an entry twice") << zip({{"cf000.dat", cf}, {"cf000.dat", cf}})
                                  << QString("it holds an entry name twice");
  QTest::newRow("no entry of a package")
      << zip({{"readme.txt", "hello"}}) << QString("it holds no entry of a configuration package");
}

void ConfigPackagesTest::refusedPackageSendsNothing() {
  QFETCH(QByteArray, archive);
  QFETCH(QString, reason);
  WindowSandbox box;
  Instrument y;
  y.config = Pattern(510, 77);
  for (const int page : {201, 232, 247, 256, 399}) y.pages[page] = UsedPage(3000, unsigned(page));
  auto& sim = box.StartSimulator(Preloaded(y, box.Root() + "/y"));
  auto& w = box.CreateWindow();
  const std::string path = w.State().Folders.PackagesDir + "hostile.pkg";
  sky::WriteFileAtomic(path, std::string(archive.constData(), std::size_t(archive.size())));
  ClickPackageUpload(box, path);
  const std::string log = box.LogText();
  QVERIFY2(Contains(log, "The file is no configuration package: " + reason.toStdString()),
           log.c_str());
  QVERIFY2(Contains(log, ". Nothing was sent to the instrument."), log.c_str());
  QVERIFY2(!Contains(log, "erase") && !Contains(log, "Uploading"), log.c_str());
  // Nothing reached the instrument: not even the identification.
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  for (const auto& [page, bytes] : y.pages) QVERIFY(sim.FlashPage(page) == bytes);
  QVERIFY(sim.ConfigImage() == y.config);
  // Nothing was written outside the work folder either.
  QVERIFY(!fs::exists(w.State().Folders.Root + "/x"));
  QVERIFY(!fs::exists(fs::path(WorkFolder(w)).parent_path() / "x"));
  QVERIFY(!fs::exists("/tmp/skybench-package-x"));
  CheckPackageTransferEnded(box);
}

void ConfigPackagesTest::cancelledActionsSendNothing() {
  WindowSandbox box;
  auto& sim = box.StartSimulator();
  auto& w = box.CreateWindow();
  w.Log("before");
  const std::string path = box.Root() + "/p.pkg";
  sky::WriteFileAtomic(path, sky::test::StoredZip({{"cf000.dat", Pattern(510, 1)}}));

  // Upload: No to the warning; Cancel in the open dialog.
  box.Dialogs().QueueYesNo(false);
  ConfigButton(w, "pncfpupload")->click();
  box.Dialogs().QueueYesNo(true);
  box.Dialogs().QueueFileCancel();
  ConfigButton(w, "pncfpupload")->click();
  // Download: Cancel in the save dialog, whatever the lists answer.
  for (const bool lists : {true, false}) {
    box.Dialogs().QueueYesNo(lists);
    box.Dialogs().QueueFileCancel();
    ConfigButton(w, "pncfpdownload")->click();
  }
  QCOMPARE(box.LogText(), std::string("before"));
  QVERIFY(box.Dialogs().AllAnswersUsed());
  // A package that is not there.
  ClickPackageUpload(box, box.Root() + "/missing.pkg");
  QCOMPARE(box.LogText(), std::string("before\nFile not found."));
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  QVERIFY(!fs::exists(w.State().Folders.PackagesDir + "PK-20261210-2105.pkg"));
  CheckPackageTransferEnded(box);
}

// No instrument answers: the download writes no package, the upload erases
// and writes nothing.
void ConfigPackagesTest::noInstrument() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  const std::string path = w.State().Folders.PackagesDir + "p.pkg";
  ClickPackageDownload(box, true, path);
  std::string log = box.LogText();
  QVERIFY2(Contains(log, "Device not found."), log.c_str());
  QVERIFY2(Contains(log, "The configuration package was not written."), log.c_str());
  QVERIFY2(!Contains(log, kDownloadFinished), log.c_str());
  QVERIFY(!fs::exists(path));
  CheckPackageTransferEnded(box);

  const std::string package = box.Root() + "/p.pkg";
  sky::WriteFileAtomic(package, sky::test::StoredZip({{"cf000.dat", Pattern(510, 1)}}));
  ClickPackageUpload(box, package);
  log = box.LogText();
  QVERIFY2(Contains(log, "Device not found."), log.c_str());
  QVERIFY2(Contains(log, "Configuration package upload stopped: nothing was erased or written."),
           log.c_str());
  QVERIFY2(!Contains(log, "WARNING"), log.c_str());
  CheckPackageTransferEnded(box);
}

SKYBENCH_WINDOW_TEST_MAIN(ConfigPackagesTest)
#include "test_config_packages.moc"
