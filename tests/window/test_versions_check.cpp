// The versions check at the first showing of the main window, against a local
// server on 127.0.0.1: the program version compared, the firmware version
// stored and announced when an older instrument connects, the kept versions
// file whenever the download fails, and a window that is never held.
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/VersionsCheck.h"
#include "data/FileIO.h"
#include "formats/VersionsFile.h"
#include "protocol/DeviceLink.h"
#include "support/LocalHttpServer.h"
#include "support/WindowSandbox.h"

using sky::app::VersionsCheck;
using sky::test::HttpRoute;
using sky::test::LocalHttpServer;
using sky::test::WindowSandbox;

namespace {

// These texts are compared exactly against whole log lines, so they must match the program's
// messages character for character.
constexpr const char* kUpdated = "Versions file successfully update.";
constexpr const char* kNotUpdated =
    "Problem to update versions info file. To update this file you must be connected to "
    "internet.";
constexpr const char* kNewer =
    "New SkyBench version available. Please download it form Kestrix web site.";
constexpr const char* kSame = "SkyBench is updated.";
constexpr const char* kNewFirmware =
    "NEW KESTRIX VYR FIRMWARE AVAILABLE. Please visit Kestrix web site.";

// An empty log gives an empty list, not a list holding one empty string, as split would give.
QStringList LogLines(const WindowSandbox& box) {
  const QString text = QString::fromStdString(box.LogText());
  return text.isEmpty() ? QStringList() : text.split('\n');
}

std::string DataRoot(const WindowSandbox& box) { return box.Home() + "/Documents/Kestrix"; }

// Points the settings at the server's versions file.
void UseServer(WindowSandbox& box, const std::string& url, const std::string& more = "") {
  // The whole settings file is replaced. more holds extra lines for the same section, such as the
  // data-path key used in unwritableDataFolder.
  box.WriteSettings("[Application]\nVersionsURL=" + url + "\n" + more);
}

// Creates the window with the check installed, shows it and waits for the
// check to end.
VersionsCheck* ShowAndCheck(WindowSandbox& box) {
  // The window is created without showing it, so the check is installed before the first showing
  // starts it. The spy exists before show() so an early Finished is not missed. After 20 s the
  // function returns null, so the caller's QVERIFY fails instead of hanging.
  auto& w = box.CreateWindow(false);
  VersionsCheck* check = sky::app::InstallVersionsCheck(w);
  QSignalSpy finished(check, &VersionsCheck::Finished);
  w.show();
  if (!QTest::qWaitFor([&] { return finished.count() > 0; }, 20000)) return nullptr;
  return check;
}

}  // namespace

class VersionsCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void newerVersionRule_data();
  void newerVersionRule();
  void versionsAddress();
  void startupCheck_data();
  void startupCheck();
  void failedDownloadKeepsTheFile_data();
  void failedDownloadKeepsTheFile();
  void windowIsNotHeld_data();
  void windowIsNotHeld();
  void unwritableDataFolder();
  void firmwareAnnouncement_data();
  void firmwareAnnouncement();
};

// The program's own version 2.1.1 against the server's, compared as texts.
void VersionsCheckTest::newerVersionRule_data() {
  // Versions are compared as texts, not as numbers. "2.1.10" starts with "2.1.1" and is longer, so
  // it is newer. "10.0" loses at its first character, '1' against '2'. "2.1" is a prefix of the
  // program's version and is not newer.
  QTest::addColumn<QString>("remote");
  QTest::addColumn<bool>("newer");
  QTest::newRow("2.1.10: longer with the same start") << "2.1.10" << true;
  QTest::newRow("2.1.1: the same") << "2.1.1" << false;
  QTest::newRow("2.1.0: older") << "2.1.0" << false;
  QTest::newRow("10.0: the digit 1 is lower than 2") << "10.0" << false;
  QTest::newRow("2.2") << "2.2" << true;
  QTest::newRow("3") << "3" << true;
  QTest::newRow("2.1: a prefix") << "2.1" << false;
  QTest::newRow("empty") << "" << false;
}

void VersionsCheckTest::newerVersionRule() {
  QFETCH(QString, remote);
  QFETCH(bool, newer);
  // This guard keeps the table honest: every row is written against 2.1.1.
  QCOMPARE(sky::kProgramVersion, std::string("2.1.1"));
  QCOMPARE(sky::IsNewerVersion(sky::kProgramVersion, remote.toStdString()), newer);
}

// The address comes from the settings, the default when the key is missing or
// empty; nothing is fetched before the window is shown.
void VersionsCheckTest::versionsAddress() {
  // One settings text lacks the key and the other leaves it empty; both must give the default. The
  // check is not running because the window was never shown.
  for (const std::string& settings :
       {std::string("[Application]\nUnits=0\n"), std::string("[Application]\nVersionsURL=\n")}) {
    WindowSandbox box;
    box.WriteSettings(settings);
    auto& w = box.CreateWindow(false);
    VersionsCheck* check = sky::app::InstallVersionsCheck(w);
    QCOMPARE(check->Url(), std::string("http://www.kestrix.com/kestrix.inf"));
    QCOMPARE(check->Url(), std::string(sky::app::kDefaultVersionsURL));
    QVERIFY(!check->Running());
    QVERIFY(bool(w.VersionsCheck));
  }
  WindowSandbox box;
  // No fetch happens here, since the window is not shown, so this address only tests that the
  // setting is read.
  box.WriteSettings("[Application]\nVersionsURL=http://127.0.0.1:9/v/kestrix.inf\n");
  auto& w = box.CreateWindow(false);
  QCOMPARE(sky::app::InstallVersionsCheck(w)->Url(),
           std::string("http://127.0.0.1:9/v/kestrix.inf"));
}

void VersionsCheckTest::startupCheck_data() {
  QTest::addColumn<QString>("served");
  QTest::addColumn<QString>("verdict");
  QTest::addColumn<QString>("firmware");
  // The rows vary CRLF and LF line ends, key order, a leading comment line, missing keys and
  // blanks around values. For example, " 2.2" is read as 2.2, which is newer than 2.1.1, and "1.26
  // " becomes firmware 1.26.
  QTest::newRow("newer program") << "[Kestrix]\r\nVyrFirmware=1.24\r\nSkyBench=2.1.10\r\n"
                                 << kNewer << "1.24";
  QTest::newRow("same program") << "[Kestrix]\nVyrFirmware=1.30\nSkyBench=2.1.1\n"
                                << kSame << "1.30";
  QTest::newRow("older program") << "[Kestrix]\nSkyBench=2.1.0\nVyrFirmware=1.22\n"
                                 << kSame << "1.22";
  QTest::newRow("no program key") << "; maker's file\n[Kestrix]\nVyrFirmware=1.25\n"
                                  << kSame << "1.25";
  QTest::newRow("no firmware key") << "[Kestrix]\nSkyBench=3.0\n" << kNewer << "";
  QTest::newRow("blanks around values") << "[Kestrix]\nVyrFirmware = 1.26 \nSkyBench= 2.2\n"
                                        << kNewer << "1.26";
}

void VersionsCheckTest::startupCheck() {
  QFETCH(QString, served);
  QFETCH(QString, verdict);
  QFETCH(QString, firmware);
  WindowSandbox box;
  LocalHttpServer server;
  server.Serve("/kestrix.inf", HttpRoute{.Body = served.toStdString()});
  UseServer(box, server.Url("/kestrix.inf"));

  QVERIFY(ShowAndCheck(box) != nullptr);
  auto& w = box.Window();
  // A successful download logs exactly two lines: the updated notice, then the verdict.
  QCOMPARE(LogLines(box), (QStringList{kUpdated, verdict}));
  QCOMPARE(QString::fromStdString(w.Link().LatestFirmware), firmware);
  // The file is stored byte for byte, CRLF included.
  QCOMPARE(sky::ReadWholeFile(DataRoot(box) + "/kestrix.inf"), served.toStdString());
  QCOMPARE(w.State().Folders.VersionsFile, DataRoot(box) + "//kestrix.inf");
  // One GET per check; no retries.
  QCOMPARE(server.RequestCount("/kestrix.inf"), 1);
  QCOMPARE(QString::fromStdString(server.Requests("/kestrix.inf")[0].Method), QString("GET"));
  // Nothing but the data folders and the versions file in the data root.
  QCOMPARE(QDir(QString::fromStdString(DataRoot(box)))
               .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{"kestrix.inf"});
  QVERIFY(box.Dialogs().Records().empty());
}

// Whatever way the download fails, the versions file of an earlier run stays
// as it was and is what the check reads.
void VersionsCheckTest::failedDownloadKeepsTheFile_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<bool>("earlierFile");
  QTest::addColumn<QString>("reason");
  const char* names[] = {"404",
                         "log-in page served instead",
                         "redirect to a log-in page",
                         "body cut short",
                         "connection refused",
                         "larger than a versions file",
                         "404 without an earlier file"};
  const char* reasons[] = {"the server answered 404 Not Found",
                           "the file received is not a versions file",
                           "the server answered 302 Found, pointing to http://127.0.0.1",
                           "the server sent 20 of the 60 bytes it announced",
                           "no connection to 127.0.0.1",
                           "more than the 65536 bytes allowed",
                           "the server answered 404 Not Found"};
  for (int i = 0; i < int(std::size(names)); ++i)
    QTest::newRow(names[i]) << i << (i != 6) << QString(reasons[i]);
}

void VersionsCheckTest::failedDownloadKeepsTheFile() {
  QFETCH(int, row);
  QFETCH(bool, earlierFile);
  QFETCH(QString, reason);
  WindowSandbox box;
  LocalHttpServer server;
  // The earlier file names program 9.0, so reading it yields the "newer" verdict and firmware
  // 1.30. Without it the verdict is "same" and the firmware is empty. The served body names 1.99,
  // so any use of a failed download would show up in LatestFirmware.
  const std::string earlier = "[Kestrix]\nVyrFirmware=1.30\nSkyBench=9.0\n";
  if (earlierFile) {
    std::filesystem::create_directories(DataRoot(box));
    sky::WriteFileAtomic(DataRoot(box) + "/kestrix.inf", earlier);
  }
  HttpRoute route;
  route.Body = "[Kestrix]\nVyrFirmware=1.99\nSkyBench=1.0\n";
  std::string url = server.Url("/kestrix.inf");
  switch (row) {
    case 0:
    case 6:
      route.Status = 404;
      route.Reason = "Not Found";
      break;
    case 1:
      route.Body = "<html><head><title>Hotel WiFi</title></head><body>Log in</body></html>";
      break;
    case 2:
      route.Status = 302;
      route.Reason = "Found";
      route.Headers = {{"Location", server.Url("/login")}};
      server.Serve("/login", HttpRoute{.Body = "<html>Log in</html>"});
      break;
    case 3:
      // Sixty bytes are announced but only 20 are sent, which gives the "20 of the 60 bytes"
      // reason.
      route.Body = std::string(60, ';');
      route.SendBytes = 20;
      break;
    case 4:
      url = LocalHttpServer::RefusingUrl("/kestrix.inf");
      break;
    case 5:
      // The body exceeds 70000 bytes, more than the 65536 allowed.
      route.Body = "[Kestrix]\nVyrFirmware=1.99\n" + std::string(70000, ';') + "\n";
      break;
  }
  server.Serve("/kestrix.inf", route);
  UseServer(box, url);

  QVERIFY(ShowAndCheck(box) != nullptr);
  auto& w = box.Window();
  const QStringList lines = LogLines(box);
  // Each failure logs three lines: the not-updated notice, a line starting with the URL and giving
  // the reason, and the verdict from whatever file remains.
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[0], QString(kNotUpdated));
  QVERIFY2(lines[1].startsWith(QString::fromStdString("Versions file not updated from " + url)) &&
               lines[1].contains(reason),
           qPrintable(lines[1]));
  QCOMPARE(lines[2], QString(earlierFile ? kNewer : kSame));
  QCOMPARE(w.Link().LatestFirmware, std::string(earlierFile ? "1.30" : ""));
  if (earlierFile) {
    QCOMPARE(sky::ReadWholeFile(DataRoot(box) + "/kestrix.inf"), earlier);
  } else {
    QVERIFY(!sky::FileExists(DataRoot(box) + "/kestrix.inf"));
  }
  // A failed download must leave no partial or temporary file behind.
  QCOMPARE(QDir(QString::fromStdString(DataRoot(box)))
               .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
           earlierFile ? QStringList{"kestrix.inf"} : QStringList{});
  // The redirect is not followed: the log-in page is never requested.
  QCOMPARE(server.RequestCount("/login"), 0);
  QVERIFY(box.Dialogs().Records().empty());
}

// A server that never answers, or answers a trickle: the window is shown and
// usable at once, and the check gives up within its bound.
void VersionsCheckTest::windowIsNotHeld_data() {
  // With a 300 ms stall bound, a trickle of 1 byte every 20 ms never stalls. About 5010 bytes
  // would take roughly 100 s, so the 600 ms total bound is what ends it. The silent server has a
  // 30000 ms total bound, so the stall bound trips first.
  QTest::addColumn<bool>("trickle");
  QTest::addColumn<QString>("reason");
  QTest::newRow("never answers") << false << "the server sent nothing for 300 ms";
  QTest::newRow("answers a trickle") << true << "the download took longer than 600 ms";
}

void VersionsCheckTest::windowIsNotHeld() {
  QFETCH(bool, trickle);
  QFETCH(QString, reason);
  WindowSandbox box;
  LocalHttpServer server;
  if (trickle) {
    server.Serve("/kestrix.inf", HttpRoute{.Body = "[Kestrix]\n" + std::string(5000, ';'),
                                           .ChunkBytes = 1,
                                           .ChunkIntervalMs = 20});
  } else {
    server.Serve("/kestrix.inf", HttpRoute{.NoAnswer = true});
  }
  UseServer(box, server.Url("/kestrix.inf"));
  auto& w = box.CreateWindow(false);
  VersionsCheck* check = sky::app::InstallVersionsCheck(w);
  // The options are set after install but before show(), so they apply to the fetch that the
  // showing starts.
  check->Options().StallTimeoutMs = 300;
  check->Options().TotalTimeoutMs = trickle ? 600 : 30000;
  QSignalSpy finished(check, &VersionsCheck::Finished);
  w.show();
  // The first showing has run to its end while the check waits for the server.
  QVERIFY(w.isVisible());
  QCOMPARE(w.findChild<QLabel*>("lbversion")->text(), QString("Ver.: 2.1.1 Mac OSx"));
  QVERIFY(check->Running());
  QCOMPARE(finished.count(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
  const QStringList lines = LogLines(box);
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[0], QString(kNotUpdated));
  QVERIFY2(lines[1].contains(reason), qPrintable(lines[1]));
  QCOMPARE(lines[2], QString(kSame));
  QVERIFY(!sky::FileExists(DataRoot(box) + "/kestrix.inf"));
}

// A data root that cannot be created: the failure is logged, nothing is
// fetched, no dialog interrupts the start.
void VersionsCheckTest::unwritableDataFolder() {
  // The data path points at a folder that cannot be created. The check fails before any request
  // and leaves the firmware empty, with no dialog.
  WindowSandbox box;
  LocalHttpServer server;
  server.Serve("/kestrix.inf", HttpRoute{.Body = "[Kestrix]\nSkyBench=3.0\n"});
  UseServer(box, server.Url("/kestrix.inf"), "KestrixPath=" + box.Root() + "/no/such/folder\n");
  QVERIFY(ShowAndCheck(box) != nullptr);
  const QStringList lines = LogLines(box);
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[0], QString(kNotUpdated));
  QVERIFY2(lines[1].contains("Cannot write file"), qPrintable(lines[1]));
  QCOMPARE(lines[2], QString(kSame));
  QCOMPARE(server.RequestCount("/kestrix.inf"), 0);
  QVERIFY(box.Dialogs().Records().empty());
  QCOMPARE(box.Window().Link().LatestFirmware, std::string());
}

// The firmware named by the versions file against the instrument's own
// (the simulator reports 1.23): the device link announces a newer one when
// the instrument connects.
void VersionsCheckTest::firmwareAnnouncement_data() {
  // The simulator reports 1.23. Only a strictly newer version (1.24 or 2.00) announces; the same,
  // an older or an empty version does not.
  QTest::addColumn<QString>("latest");
  QTest::addColumn<bool>("announced");
  QTest::newRow("1.24 is newer") << "1.24" << true;
  QTest::newRow("2.00 is newer") << "2.00" << true;
  QTest::newRow("1.23 is the same") << "1.23" << false;
  QTest::newRow("1.22 is older") << "1.22" << false;
  QTest::newRow("empty never announces") << "" << false;
}

void VersionsCheckTest::firmwareAnnouncement() {
  QFETCH(QString, latest);
  QFETCH(bool, announced);
  WindowSandbox box;
  sky::test::VyrSimOptions instrument;
  instrument.firmware = "1.23";
  box.StartSimulator(instrument);
  LocalHttpServer server;
  server.Serve("/kestrix.inf", HttpRoute{.Body = "[Kestrix]\nVyrFirmware=" + latest.toStdString() +
                                                 "\nSkyBench=2.1.1\n"});
  UseServer(box, server.Url("/kestrix.inf"));
  QVERIFY(ShowAndCheck(box) != nullptr);
  auto& w = box.Window();
  QCOMPARE(QString::fromStdString(w.Link().LatestFirmware), latest);
  auto* label = w.findChild<QLabel*>("lbnewfirmware");
  // Nothing is announced before an instrument connects, even when the versions file names newer
  // firmware.
  QVERIFY(!label->isVisible());

  QVERIFY(w.Link().ConnectDevice());
  // Only the first four characters are compared with "1.23".
  QCOMPARE(w.Link().FirmwareVersion.substr(0, 4), std::string("1.23"));
  w.Link().EndTransfer();
  // The exact notice is logged, and the label shown, only when the file's firmware is newer than
  // the instrument's.
  QCOMPARE(LogLines(box).contains(kNewFirmware), announced);
  QCOMPARE(label->isVisible(), announced);
}

SKYBENCH_WINDOW_TEST_MAIN(VersionsCheckTest)
#include "test_versions_check.moc"
