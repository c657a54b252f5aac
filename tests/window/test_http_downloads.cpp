// HTTP downloads against a local server on 127.0.0.1: what ends a download
// as success or failure, that a failed download leaves the existing file as
// it was, the progress in the shared state and the progress label, and the
// Abort control.
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HttpDownloader.h"
#include "app/MainWindow.h"
#include "app/ShownText.h"
#include "data/FileIO.h"
#include "protocol/Commands.h"
#include "support/HeardName.h"
#include "support/LocalHttpServer.h"
#include "support/WindowSandbox.h"

using sky::app::HttpDownloader;
using sky::app::HttpDownloadOptions;
using sky::app::HttpOutcome;
using sky::app::HttpResult;
using sky::test::HttpRoute;
using sky::test::LocalHttpServer;
using sky::test::WindowSandbox;

// Registering the type lets HttpResult serve as a QTest data column and be read back from Finished
// through QVariant.
Q_DECLARE_METATYPE(HttpResult)

namespace {

// Written to the target before each download, so a failed or aborted download can be seen to leave
// the file as it was.
constexpr const char* kEarlier = "the file as it was before the download\n";

// Bytes that differ from position to position, so a piece lost or repeated shows.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  // Example values: byte 0 is 0, byte 1 is 7, and byte 251 is (1757 + 1) & 255 = 222. The i / 251
  // term shifts the cycle of 256, so a piece moved by 256 bytes still differs.
  for (std::size_t i = 0; i < size; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
  return s;
}

// The files of a folder, by name.
QStringList FilesIn(const std::string& folder) {
  // Hidden files are listed too, so a dot-named temporary beside the target would show.
  return QDir(QString::fromStdString(folder))
      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// findChild returns nullptr if the label is missing; callers dereference the result directly.
QLabel* ProgressLabel(sky::app::TSMain& w) { return w.findChild<QLabel*>("lbprogress"); }

// The label text for a received byte count, worked out in whole numbers.
QString ExpectedProgress(qint64 received, qint64 announced) {
  // The formula rounds half up in integers: 1000 of 40000 gives (200000 + 40000) / 80000 = 3,
  // where the exact value is 2.5.
  return QStringLiteral("Download in progress %1%")
      .arg((received * 200 + announced) / (2 * announced));
}

struct ProgressSeen {
  qint64 Received, Announced;
  // Heard holds the accessible name, so the tests can check what assistive software reads.
  QString Label, Heard;  // the progress label's text and its accessible name
  std::int32_t StateLength, StateReceived;
};

// Records the label and the shared state at every progress report.
std::vector<ProgressSeen>* Record(HttpDownloader& d, sky::app::TSMain& w) {
  // The vector lives on the heap and is freed when the downloader is destroyed, so it outlives
  // each Progress report.
  auto* seen = new std::vector<ProgressSeen>;
  // The label and state are captured at the moment of each report, so a value that lags one report
  // behind the emitted counts shows up.
  QObject::connect(&d, &HttpDownloader::Progress, &d, [seen, &w](qint64 r, qint64 a) {
    seen->push_back({r, a, ProgressLabel(w)->text(), sky::test::HeardName(ProgressLabel(w)),
                     w.State().HttpContentLength, w.State().HttpReceived});
  });
  QObject::connect(&d, &QObject::destroyed, [seen] { delete seen; });
  return seen;
}

}  // namespace

class HttpDownloadsTest : public QObject {
  Q_OBJECT

 private slots:
  void outcomes_data();
  void outcomes();
  void progressAndAbort_data();
  void progressAndAbort();
  void wholeDownloadBound();
  void startReportsFromTheEventLoop();
  void oneDownloadAtATime();
  void serverTextsInMessages_data();
  void serverTextsInMessages();
};

// Each row: what the server does, the limits, and what the download must end as.
void HttpDownloadsTest::outcomes_data() {
  // The four arrays below are indexed by the same row number, which also selects the setup in
  // outcomes, so all four must stay aligned.
  QTest::addColumn<int>("row");
  QTest::addColumn<HttpResult>("result");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("fragment");  // part of the message, in words

  const char* names[] = {
      "200 with its length",
      "200 without length",
      "200 at exactly the limit",
      "empty 200",
      "404",
      "500",
      "302 not followed",
      "body cut short",
      "stalled in the body",
      "stalled before answering",
      "announced beyond the limit",
      "received beyond the limit",
      "connection refused",
      "ftp address",
      "file address",
      "target folder missing",
  };
  const HttpResult results[] = {
      HttpResult::Ok,
      HttpResult::Ok,
      HttpResult::Ok,
      HttpResult::Ok,
      HttpResult::HttpStatus,
      HttpResult::HttpStatus,
      HttpResult::HttpStatus,
      HttpResult::Truncated,
      HttpResult::Stalled,
      HttpResult::Stalled,
      HttpResult::TooLarge,
      HttpResult::TooLarge,
      HttpResult::ConnectionFailed,
      HttpResult::BadAddress,
      HttpResult::BadAddress,
      HttpResult::FileError,
  };
  // A status of 0 marks rows where no HTTP answer arrived: stalled before answering, connection
  // refused, the two addresses that are not http, and the missing folder.
  const int statuses[] = {200, 200, 200, 200, 404, 500, 302, 200, 200, 0, 200, 200, 0, 0, 0, 0};
  const char* fragments[] = {"",
                             "",
                             "",
                             "",
                             "404 Not Found",
                             "500 Internal Server Error",
                             "pointing to /elsewhere",
                             "sent 2000 of the 5000 bytes",
                             "nothing for 300 ms",
                             "nothing for 300 ms",
                             "announced 5000 bytes, more than the 4096 bytes allowed",
                             "larger than the 4096 bytes allowed",
                             "no connection to 127.0.0.1",
                             "not an http or https address",
                             "not an http or https address",
                             "Cannot write file"};
  // std::size(names) gives the 16 rows.
  for (int i = 0; i < int(std::size(names)); ++i)
    QTest::newRow(names[i]) << i << results[i] << statuses[i] << QString(fragments[i]);
}

void HttpDownloadsTest::outcomes() {
  QFETCH(int, row);
  QFETCH(HttpResult, result);
  QFETCH(int, status);
  QFETCH(QString, fragment);

  WindowSandbox box;
  auto& w = box.CreateWindow();
  LocalHttpServer server;
  const std::string body = Pattern(5000);
  const std::string folder = box.Root() + "/downloads";
  std::filesystem::create_directories(folder);
  std::string target = folder + "/file.bin";
  // The target exists with kEarlier before every row.
  sky::WriteFileAtomic(target, kEarlier);

  HttpDownloadOptions options;
  // The 300 ms stall timeout is the figure that appears in the two stall messages.
  options.StallTimeoutMs = 300;
  HttpRoute route;
  route.Body = body;
  std::string url = server.Url("/file");
  switch (row) {
    case 0:
      break;
    case 1:
      route.AnnounceLength = false;
      break;
    case 2:
      // A limit equal to the 5000-byte body still succeeds, so the limit is inclusive.
      options.MaxBytes = 5000;
      break;
    case 3:
      route.Body.clear();
      break;
    case 4:
      route.Status = 404;
      route.Reason = "Not Found";
      break;
    case 5:
      route.Status = 500;
      route.Reason = "Internal Server Error";
      break;
    case 6:
      route.Status = 302;
      route.Reason = "Found";
      route.Headers = {{"Location", "/elsewhere"}};
      // /elsewhere is served so that a followed redirection would show in its request count.
      server.Serve("/elsewhere", HttpRoute{.Body = body});
      break;
    case 7:
      // Only 2000 of the announced 5000 bytes are sent, giving Truncated.
      route.SendBytes = 2000;
      break;
    case 8:
      route.SendBytes = 1000;
      // 1000 bytes are sent and the connection then stays open without more data, giving Stalled
      // with status 200.
      route.StallAtEnd = true;
      break;
    case 9:
      route.NoAnswer = true;
      break;
    case 10:
      // The announced 5000 bytes exceed 4096, so the download is refused as TooLarge on the length
      // alone.
      options.MaxBytes = 4096;
      break;
    case 11:
      // Without an announced length, the 4096-byte limit can only be caught while the body is
      // being received.
      route.AnnounceLength = false;
      options.MaxBytes = 4096;
      break;
    case 12:
      url = LocalHttpServer::RefusingUrl("/file");
      break;
    case 13:
      url = "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/file";
      break;
    case 14:
      // The file address points at the target itself; it must be refused without touching it.
      url = "file://" + target;
      break;
    case 15:
      // The missing subfolder is the row excluded from the kEarlier check below, since this target
      // never existed.
      target = folder + "/missing/file.bin";
      break;
  }
  server.Serve("/file", route);

  HttpDownloader downloader(w.State(), w);
  std::vector<ProgressSeen>* seen = Record(downloader, w);
  // DownloadFile blocks until an outcome is reached and reports progress through the Progress
  // signal meanwhile.
  const HttpOutcome outcome = downloader.DownloadFile(url, target, options);

  QCOMPARE(outcome.Result, result);
  QCOMPARE(outcome.Status, status);
  QCOMPARE(outcome.Ok(), result == HttpResult::Ok);
  if (result == HttpResult::Ok) {
    QVERIFY(outcome.Message.empty());
    QCOMPARE(sky::ReadWholeFile(target), route.Body);
    // Bytes counts the body received, which is 0 for the empty 200.
    QCOMPARE(outcome.Bytes, qint64(route.Body.size()));
  } else {
    QVERIFY2(QString::fromStdString(outcome.Message).contains(fragment), outcome.Message.c_str());
    if (row != 15) QCOMPARE(sky::ReadWholeFile(target), std::string(kEarlier));
  }
  // No temporary file is left beside the target, whatever the end.
  QCOMPARE(FilesIn(folder), QStringList{"file.bin"});
  // The label shows a percentage only while a length is announced, and is
  // empty once the download has ended.
  for (const ProgressSeen& p : *seen) {
    if (p.Announced > 0) {
      QCOMPARE(p.Label, ExpectedProgress(p.Received, p.Announced));
      QCOMPARE(p.StateLength, std::int32_t(p.Announced));
    } else {
      QCOMPARE(p.Label, QString());
      QCOMPARE(p.StateLength, 0);
    }
    QCOMPARE(p.StateReceived, std::int32_t(p.Received));
  }
  // The announced-length row ends at exactly 100%.
  if (row == 0) QCOMPARE(seen->back().Label, QStringLiteral("Download in progress 100%"));
  // Progress is reported even when no length is announced.
  if (row == 1) QVERIFY(!seen->empty());
  QCOMPARE(ProgressLabel(w)->text(), QString());
  // Redirections and addresses that are not http are never followed.
  QCOMPARE(server.RequestCount("/elsewhere"), 0);
  // Rows 12 to 15 never reach the route: a refused connection, two addresses that are not http,
  // and a missing folder that fails before any request.
  if (row >= 12) QCOMPARE(server.RequestCount("/file"), 0);
}

// A slow body: the progress follows it, and Abort stops it part-way.
void HttpDownloadsTest::progressAndAbort_data() {
  QTest::addColumn<bool>("abort");
  QTest::newRow("runs to the end") << false;
  QTest::newRow("Abort clicked part-way") << true;
}

void HttpDownloadsTest::progressAndAbort() {
  QFETCH(bool, abort);
  WindowSandbox box;
  auto& w = box.CreateWindow();
  LocalHttpServer server;
  constexpr std::size_t kSize = 40000;
  const std::string body = Pattern(kSize);
  // 40000 bytes in chunks of 1000 every 20 ms make 40 chunks, enough reports for Abort to land
  // part-way.
  server.Serve("/tile.zip", HttpRoute{.Body = body, .ChunkBytes = 1000, .ChunkIntervalMs = 20});
  const std::string target = box.Root() + "/tile.zip";
  sky::WriteFileAtomic(target, kEarlier);

  HttpDownloader downloader(w.State(), w);
  std::vector<ProgressSeen>* seen = Record(downloader, w);
  auto* abortButton = w.findChild<QPushButton*>("lbabort");
  QVERIFY(abortButton != nullptr);
  w.SetAbortVisible(true);
  // AbortRequested is global, so it is cleared before and after the download to keep other tests
  // unaffected.
  sky::AbortRequested = false;
  if (abort) {
    // The user clicks Abort once a quarter has come in.
    QObject::connect(&downloader, &HttpDownloader::Progress, abortButton,
                     [abortButton](qint64 received, qint64) {
                       // 10000 bytes is a quarter of 40000. The flag check makes the click happen
                       // only once, although Progress keeps firing.
                       if (received >= 10000 && !sky::AbortRequested) abortButton->click();
                     });
  }
  const HttpOutcome outcome = downloader.DownloadFile(server.Url("/tile.zip"), target);
  sky::AbortRequested = false;

  // At least two reports are required, so the monotonic check below compares something.
  QVERIFY(seen->size() >= 2);
  qint64 last = 0;
  for (const ProgressSeen& p : *seen) {
    QCOMPARE(p.Announced, qint64(kSize));
    QCOMPARE(p.StateLength, std::int32_t(kSize));
    QCOMPARE(p.StateReceived, std::int32_t(p.Received));
    QCOMPARE(p.Label, ExpectedProgress(p.Received, qint64(kSize)));
    // The accessible name must follow the visible text.
    QCOMPARE(p.Heard, p.Label);
    // Received counts rise strictly: no report repeats or goes backwards.
    QVERIFY(p.Received > last);
    last = p.Received;
  }
  QCOMPARE(ProgressLabel(w)->text(), QString());
  if (!abort) {
    QVERIFY2(outcome.Ok(), outcome.Message.c_str());
    QCOMPARE(seen->back().Received, qint64(kSize));
    QCOMPARE(seen->back().Label, QStringLiteral("Download in progress 100%"));
    QCOMPARE(sky::ReadWholeFile(target), body);
  } else {
    QCOMPARE(outcome.Result, HttpResult::Aborted);
    // The abort stops the download between the quarter mark and the full size.
    QVERIFY(outcome.Bytes >= 10000);
    QVERIFY(outcome.Bytes < qint64(kSize));
    QCOMPARE(sky::ReadWholeFile(target), std::string(kEarlier));
    // The connection was dropped, not read to its end.
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests("/tile.zip").at(0).ClientLeft, 10000);
    QVERIFY(!server.Requests("/tile.zip").at(0).Completed);
  }
  QCOMPARE(FilesIn(box.Root()), QStringList{"tile.zip"});
}

// A server that keeps sending a trickle never stalls, but the whole download
// can be bounded.
void HttpDownloadsTest::wholeDownloadBound() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  LocalHttpServer server;
  // 100000 bytes in 10-byte chunks every 20 ms would take about 200 s, while a chunk every 20 ms
  // stays far inside the 20 s stall timeout.
  server.Serve("/slow",
               HttpRoute{.Body = Pattern(100000), .ChunkBytes = 10, .ChunkIntervalMs = 20});
  const std::string target = box.Root() + "/slow.bin";
  sky::WriteFileAtomic(target, kEarlier);

  HttpDownloadOptions options;
  options.StallTimeoutMs = 20000;
  options.TotalTimeoutMs = 500;
  HttpDownloader downloader(w.State(), w);
  QElapsedTimer clock;
  clock.start();
  const HttpOutcome outcome = downloader.DownloadFile(server.Url("/slow"), target, options);
  QCOMPARE(outcome.Result, HttpResult::TimedOut);
  QVERIFY2(outcome.Message.find("longer than 500 ms") != std::string::npos,
           outcome.Message.c_str());
  QVERIFY(outcome.Bytes > 0);
  // Ending well under 20 s shows that the 500 ms total limit stopped the download, not the stall
  // timeout.
  QVERIFY(clock.elapsed() < 20000);
  QCOMPARE(sky::ReadWholeFile(target), std::string(kEarlier));
}

// Start() returns before anything is reported, even for an address it refuses
// at once, and Finished comes exactly once.
void HttpDownloadsTest::startReportsFromTheEventLoop() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  HttpDownloader downloader(w.State(), w);
  QSignalSpy finished(&downloader, &HttpDownloader::Finished);
  // Start accepts even an address it cannot use and reports the failure later through Finished.
  QVERIFY(downloader.Start("not an address", box.Root() + "/x.bin"));
  QVERIFY(downloader.Running());
  QCOMPARE(finished.count(), 0);
  // QTRY_COMPARE spins the event loop until Finished arrives.
  QTRY_COMPARE(finished.count(), 1);
  QVERIFY(!downloader.Running());
  QCOMPARE(finished.at(0).at(0).value<HttpOutcome>().Result, HttpResult::BadAddress);
  // Further events must not deliver a second Finished.
  QCoreApplication::processEvents();
  QCOMPARE(finished.count(), 1);
  // A refused address creates no file.
  QVERIFY(!sky::FileExists(box.Root() + "/x.bin"));
}

// While one download runs, a second one is refused and the first is not
// disturbed; Abort() ends it at once.
void HttpDownloadsTest::oneDownloadAtATime() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  LocalHttpServer server;
  server.Serve("/slow",
               HttpRoute{.Body = Pattern(50000), .ChunkBytes = 100, .ChunkIntervalMs = 20});
  const std::string target = box.Root() + "/slow.bin";
  sky::WriteFileAtomic(target, kEarlier);
  HttpDownloader downloader(w.State(), w);
  QSignalSpy finished(&downloader, &HttpDownloader::Finished);
  QSignalSpy progress(&downloader, &HttpDownloader::Progress);
  HttpDownloadOptions options;
  // No abort flag is given in the options, so the download below is ended through Abort() instead.
  options.AbortRequested = nullptr;
  QVERIFY(downloader.Start(server.Url("/slow"), target, options));
  // While running, a second Start returns false and DownloadFile returns Busy; neither reaches the
  // server.
  QVERIFY(!downloader.Start(server.Url("/slow"), target, options));
  QCOMPARE(downloader.DownloadFile(server.Url("/slow"), target, options).Result, HttpResult::Busy);
  // Waiting for the first progress report ensures the download is under way before Abort.
  QTRY_VERIFY(progress.count() > 0);
  QCOMPARE(finished.count(), 0);
  downloader.Abort();
  // Finished is already counted right after Abort() returns, without waiting on the event loop.
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.at(0).at(0).value<HttpOutcome>().Result, HttpResult::Aborted);
  QCOMPARE(sky::ReadWholeFile(target), std::string(kEarlier));
  // Only the first call reached the server.
  QCOMPARE(server.RequestCount("/slow"), 1);
  QCOMPARE(FilesIn(box.Root()), QStringList{"slow.bin"});
}

// The reason phrase and the Location header are the server's own text: a
// message quotes them by an excerpt, controls shown as "?", and shows them as
// all outside text (UTF-8 where valid, else Latin-1).
void HttpDownloadsTest::serverTextsInMessages_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("reason");
  QTest::addColumn<QByteArray>("location");
  QTest::addColumn<QByteArray>("message");  // the bytes of the message
  QTest::addColumn<QString>("shown");       // the message as the window shows it

  // 40 bytes of 'z', more than the excerpt keeps.
  const QByteArray zs(40, 'z');
  // 5 + 1 + 3 + 1 + 1 + 1 + 5 characters, then 23 of the z: 40 in all.
  QTest::newRow("long reason with controls and bidi")
      << 404 << "Gone \x1B[2J\x9B\xC2\x85\xE2\x80\xAEgnp.e" + zs << QByteArray()
      << "the server answered 404 Gone ?[2J???gnp.e" + QByteArray(23, 'z') + "..."
      << QString("the server answered 404 Gone ?[2J???gnp.e") + QString(23, QChar('z')) + "...";
  // The message carries the Latin-1 bytes unchanged; only the shown text converts them, because
  // they are not valid UTF-8.
  QTest::newRow("Latin-1 reason") << 404 << QByteArray("Introuvable \xE9t\xE9") << QByteArray()
                                  << QByteArray("the server answered 404 Introuvable \xE9t\xE9")
                                  << QString::fromUtf8(
                                         "the server answered 404 Introuvable \xC3\xA9t\xC3\xA9");
  QTest::newRow("UTF-8 reason")
      << 404 << QByteArray("Introuvable \xC3\xA9t\xC3\xA9") << QByteArray()
      << QByteArray("the server answered 404 Introuvable \xC3\xA9t\xC3\xA9")
      << QString::fromUtf8("the server answered 404 Introuvable \xC3\xA9t\xC3\xA9");
  // A valid UTF-8 Location is quoted byte for byte and shown as UTF-8.
  QTest::newRow("UTF-8 Location")
      << 302 << QByteArray("Found") << QByteArray("/d\xC3\xA9p\xC3\xB4t/\xD0\x96.zip")
      << QByteArray(
             "the server answered 302 Found, pointing to /d\xC3\xA9p\xC3\xB4t/\xD0\x96.zip "
             "(redirections are not followed)")
      << QString::fromUtf8(
             "the server answered 302 Found, pointing to /d\xC3\xA9p\xC3\xB4t/\xD0\x96.zip "
             "(redirections are not followed)");
  // An address is quoted by up to 200 characters: "/a?" and 197 of the b.
  QTest::newRow("long Location with a bidi control")
      << 301 << QByteArray("Moved") << "/a\xE2\x81\xA7" + QByteArray(5000, 'b')
      << "the server answered 301 Moved, pointing to /a?" + QByteArray(197, 'b') +
             "... (redirections are not followed)"
      << "the server answered 301 Moved, pointing to /a?" + QString(197, QChar('b')) +
             "... (redirections are not followed)";
}

void HttpDownloadsTest::serverTextsInMessages() {
  QFETCH(int, status);
  QFETCH(QByteArray, reason);
  QFETCH(QByteArray, location);
  QFETCH(QByteArray, message);
  QFETCH(QString, shown);

  WindowSandbox box;
  auto& w = box.CreateWindow();
  LocalHttpServer server;
  // The route sends only a status and reason; a Location header is added only for rows that have
  // one.
  HttpRoute route{.Status = status, .Reason = reason.toStdString()};
  if (!location.isEmpty()) route.Headers = {{"Location", location.toStdString()}};
  server.Serve("/file", route);
  const std::string target = box.Root() + "/file.bin";
  sky::WriteFileAtomic(target, kEarlier);

  HttpDownloader downloader(w.State(), w);
  const HttpOutcome outcome = downloader.DownloadFile(server.Url("/file"), target);
  QCOMPARE(outcome.Result, HttpResult::HttpStatus);
  QCOMPARE(outcome.Status, status);
  // The message bytes are compared exactly, including the "?" replacements and the "..." cut.
  QCOMPARE(QByteArray::fromStdString(outcome.Message), message);
  // ShownText is the conversion the window applies, so this checks what the user would read.
  QCOMPARE(sky::app::ShownText(outcome.Message), shown);
  // A status answer leaves the existing file as it was.
  QCOMPARE(sky::ReadWholeFile(target), std::string(kEarlier));
}

SKYBENCH_WINDOW_TEST_MAIN(HttpDownloadsTest)
#include "test_http_downloads.moc"
