#pragma once
// Downloads one http or https address into one file: the versions file at
// start-up and the elevation tile archives of the Maps tab.
//
// What the server sends is trusted as little as possible:
// - only a 2xx answer counts; redirections are not followed (a 3xx answer is
//   a failure whose message names where it points);
// - the body goes to a private temporary file in the target's folder, which
//   replaces the target only when the body is complete and accepted: a failed
//   download of any kind leaves an existing target exactly as it was;
// - a body shorter than its announced Content-Length is a failure;
// - a body announced or received beyond MaxBytes is refused at once;
// - no data for StallTimeoutMs is a failure, and TotalTimeoutMs, when set,
//   bounds the whole download;
// - the body is asked for without compression, so the announced length is
//   the body's own size;
// - an optional Check sees the complete body before it replaces the target.
//
// Progress: while the server announced the body's length, the shared state's
// HttpContentLength holds it, HttpReceived counts the body bytes read and the
// window's progress label shows "Download in progress N%" (N = received /
// announced, rounded; body bytes only, so it ends at 100). The label is
// emptied when the download ends, whatever way it ends.
//
// Abort: the options' AbortRequested is asked every 50 ms (by default the
// window's Abort control, sky::AbortRequested; the caller clears it before a
// series of downloads); Abort() stops the running download too. An aborted
// download is a failure like any other and leaves the target untouched.
//
// Everything runs in the window's thread. DownloadFile() waits for the end
// while the window keeps handling its events; Start() returns at once and
// Finished reports the end.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sky {
class AtomicFileWriter;
}

class QNetworkAccessManager;
class QNetworkReply;

namespace sky::app {

struct SharedState;
class WindowServices;

enum class HttpResult {
  Ok,
  BadAddress,        // not an http or https address
  FileError,         // the target's folder cannot take the file
  ConnectionFailed,  // refused, unknown host, connection lost before any answer
  HttpStatus,        // an answer other than 2xx (redirections included)
  Truncated,         // fewer body bytes than the announced length
  TooLarge,          // a body beyond MaxBytes, announced or received
  Stalled,           // no data for StallTimeoutMs
  TimedOut,          // longer than TotalTimeoutMs
  Aborted,           // the Abort control or Abort()
  Rejected,          // the options' Check refused the body
  Busy,              // another download of this downloader is running
};

struct HttpOutcome {
  HttpResult Result = HttpResult::Ok;
  int Status = 0;          // the HTTP status code when an answer came, else 0
  std::int64_t Bytes = 0;  // body bytes received
  std::string Message;     // what went wrong, in words; empty on success
  bool Ok() const { return Result == HttpResult::Ok; }
};

struct HttpDownloadOptions {
  // Enough for a zipped elevation tile (a tile is 2,884,802 bytes unzipped).
  static constexpr std::int64_t kDefaultMaxBytes = 16 * 1024 * 1024;
  static constexpr int kDefaultStallTimeoutMs = 30000;

  std::int64_t MaxBytes = kDefaultMaxBytes;  // at most 2^31 - 1
  int StallTimeoutMs = kDefaultStallTimeoutMs;
  int TotalTimeoutMs = 0;  // 0: no bound on the whole download
  // Shows the progress in the shared state and the progress label.
  bool ShowProgress = true;
  // Asked every 50 ms; true stops the download as aborted. Null: only Abort().
  std::function<bool()> AbortRequested;
  // Sees the complete body (held in memory for it) before the target is
  // replaced: returns "" to accept it, else why it is refused.
  std::function<std::string(const std::string& body)> Check;

  // The default options, watching the window's Abort control.
  HttpDownloadOptions();
};

class HttpDownloader : public QObject {
  Q_OBJECT

 public:
  // `state` and `window` must outlive the downloader.
  HttpDownloader(SharedState& state, WindowServices& window, QObject* parent = nullptr);
  ~HttpDownloader() override;

  // Downloads `url` into the file `path` and returns when done; the window
  // handles its events meanwhile. Ok() only when the file was replaced.
  HttpOutcome DownloadFile(const std::string& url, const std::string& path,
                           const HttpDownloadOptions& options = {});

  // Starts the download and returns at once; Finished is emitted once, later
  // (never from inside Start). False, with nothing started, while a download
  // of this downloader is running.
  bool Start(const std::string& url, const std::string& path,
             const HttpDownloadOptions& options = {});
  bool Running() const { return running_; }
  // Stops the running download as aborted (Finished follows at once).
  void Abort();

 signals:
  // After every read of body bytes; `announced` is 0 when no length was announced.
  void Progress(qint64 received, qint64 announced);
  void Finished(const sky::app::HttpOutcome& outcome);

 private:
  void OnMetaData();
  void OnReadyRead();
  void OnReplyFinished();
  void Fail(HttpResult result, const std::string& message);
  void DropReply();
  void Finish(HttpOutcome outcome);
  void ShowProgressText();

  SharedState& state_;
  WindowServices& window_;
  QNetworkAccessManager* manager_;
  QNetworkReply* reply_ = nullptr;
  QTimer stallTimer_, totalTimer_, abortPoll_;
  HttpDownloadOptions options_;
  std::string url_;
  std::unique_ptr<AtomicFileWriter> file_;
  std::string body_;  // only when options_.Check is set
  bool running_ = false;
  bool answered_ = false;  // the status and headers were examined
  int status_ = 0;
  std::uint64_t generation_ = 0;
  std::int64_t announced_ = 0;
  std::int64_t received_ = 0;
};

}  // namespace sky::app
