/*
 * Downloads one address into one file through a QNetworkReply whose three signals feed OnMetaData,
 * OnReadyRead and OnReplyFinished; any of them may end the download through Fail, and success
 * comes only from OnReplyFinished. Both ends go through DropReply and then Finish, which stops the
 * three timers, drops the file writer, clears running_ and emits Finished. running_ guards every
 * entry, so Finished is emitted once per Start. generation_ lets a failure that Start posted for
 * later tell whether a newer download has begun since. DownloadFile wraps Start in a local event
 * loop that runs until Finished arrives.
 */
#include "app/HttpDownloader.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/SharedState.h"
#include "app/WindowServices.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/ShownText.h"
#include "formats/VersionsFile.h"
#include "protocol/Commands.h"

namespace sky::app {
namespace {

constexpr int kAbortPollMs = 50;
// What Qt may hold of a reply before the downloader reads it.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Whole seconds when the value is exact, else milliseconds: 30000 gives "30 s", 1500 gives "1500
// ms".
std::string Seconds(int ms) {
  const int whole = ms / 1000;
  return ms % 1000 == 0 ? std::to_string(whole) + " s" : std::to_string(ms) + " ms";
}

std::string ByteCount(std::int64_t n) { return std::to_string(n) + " bytes"; }

// An address a message names is cut later than other quotes: cut short, it
// would no longer say where it points.
constexpr std::size_t kAddressChars = 200;

// The bytes of a text of the reply that Qt read byte by byte as Latin-1
// (the reason phrase), so that it is shown by the rule of all outside text.
std::string ReplyBytes(const QString& text) {
  // When every character is at most 0xFF, toLatin1 gives back the bytes as received; a phrase read
  // as "é" (0xE9) becomes the single byte 0xE9 again. Otherwise the text is taken as UTF-8.
  const bool latin1 =
      std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
  return (latin1 ? text.toLatin1() : text.toUtf8()).toStdString();
}

}  // namespace

// The lambda reads sky::AbortRequested each time it is called, so every poll sees the flag as it
// stands at that moment.
HttpDownloadOptions::HttpDownloadOptions() : AbortRequested([] { return sky::AbortRequested; }) {}

HttpDownloader::HttpDownloader(SharedState& state, WindowServices& window, QObject* parent)
    : QObject(parent), state_(state), window_(window), manager_(new QNetworkAccessManager(this)) {
  // The manual policy is set here and again on each request, so a 3xx reaches OnMetaData as an
  // answer and is never followed.
  manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  stallTimer_.setSingleShot(true);
  totalTimer_.setSingleShot(true);
  abortPoll_.setInterval(kAbortPollMs);
  // Each timer ends in Fail, which returns at once when no download runs, so a timeout that
  // arrives after the end changes nothing.
  connect(&stallTimer_, &QTimer::timeout, this, [this] {
    Fail(HttpResult::Stalled, "the server sent nothing for " + Seconds(options_.StallTimeoutMs));
  });
  connect(&totalTimer_, &QTimer::timeout, this, [this] {
    Fail(HttpResult::TimedOut, "the download took longer than " + Seconds(options_.TotalTimeoutMs));
  });
  connect(&abortPoll_, &QTimer::timeout, this, [this] {
    if (options_.AbortRequested && options_.AbortRequested()) Abort();
  });
}

HttpDownloader::~HttpDownloader() {
  // Nothing is reported any more (the window may be going too); the
  // temporary file goes with the writer.
  DropReply();
  file_.reset();
}

HttpOutcome HttpDownloader::DownloadFile(const std::string& url, const std::string& path,
                                         const HttpDownloadOptions& options) {
  // Returned without touching the download that is running, whose Finished still goes to its own
  // waiter.
  if (running_) {
    HttpOutcome busy;
    busy.Result = HttpResult::Busy;
    busy.Message = "another download is running";
    return busy;
  }
  HttpOutcome outcome;
  bool done = false;
  QEventLoop loop;
  const QMetaObject::Connection finished =
      connect(this, &HttpDownloader::Finished, &loop, [&](const HttpOutcome& o) {
        outcome = o;
        done = true;
        loop.quit();
      });
  Start(url, path, options);
  // Start never emits Finished before returning, since even its early failures are posted, so done
  // is still false when the loop first runs.
  while (!done) {
    loop.exec();
    // The loop only ends early when the program is quitting.
    if (!done) Fail(HttpResult::Aborted, "the program is closing");
  }
  disconnect(finished);
  return outcome;
}

bool HttpDownloader::Start(const std::string& url, const std::string& path,
                           const HttpDownloadOptions& options) {
  if (running_) return false;
  running_ = true;
  // A new generation per Start. For example, after Abort ends a download whose failure Start had
  // posted, and a new Start begins, the stale posted failure sees a different number and leaves
  // the new download alone.
  ++generation_;
  options_ = options;
  // A negative MaxBytes becomes 0, so any body byte fails as TooLarge. The cap keeps the later
  // int32 casts of HttpContentLength and HttpReceived in range.
  options_.MaxBytes =
      std::clamp<std::int64_t>(options_.MaxBytes, 0, std::numeric_limits<std::int32_t>::max());
  url_ = url;
  answered_ = false;
  status_ = 0;
  announced_ = 0;
  received_ = 0;
  body_.clear();
  if (options_.ShowProgress) {
    state_.HttpContentLength = 0;
    state_.HttpReceived = 0;
  }

  // An address or a file that cannot be used fails without any connection,
  // reported from the event loop like every other end.
  auto failSoon = [this](HttpResult result, std::string message) {
    const std::uint64_t generation = generation_;
    QTimer::singleShot(0, this, [this, generation, result, message] {
      if (generation == generation_) Fail(result, message);
    });
    return true;
  };
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty())
    return failSoon(HttpResult::BadAddress, Quoted(url) + " is not an http or https address");
  try {
    // The writer is made before any request, so a folder that cannot take the file fails without a
    // connection.
    file_ = std::make_unique<AtomicFileWriter>(path);
  } catch (const FileError& e) {
    return failSoon(HttpResult::FileError, e.what());
  }

  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Uncompressed, so that the announced length is the body's own size.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QStringLiteral("SkyBench/%1").arg(QLatin1String(kProgramVersion)));
  reply_ = manager_->get(request);
  // Qt buffers at most this much of the reply; OnReadyRead drains it with readAll on each
  // readyRead.
  reply_->setReadBufferSize(kReadBufferBytes);
  connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpDownloader::OnMetaData);
  connect(reply_, &QNetworkReply::readyRead, this, &HttpDownloader::OnReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &HttpDownloader::OnReplyFinished);
  // A zero or negative StallTimeoutMs still starts the timer, at 1 ms. It is restarted when the
  // answer comes and after each written chunk.
  stallTimer_.start(std::max(1, options_.StallTimeoutMs));
  if (options_.TotalTimeoutMs > 0) totalTimer_.start(options_.TotalTimeoutMs);
  if (options_.AbortRequested) abortPoll_.start();
  return true;
}

void HttpDownloader::Abort() {
  if (running_) Fail(HttpResult::Aborted, "aborted");
}

void HttpDownloader::OnMetaData() {
  // answered_ makes the status and headers be examined once, although OnReadyRead and
  // OnReplyFinished call this too.
  if (!running_ || answered_ || reply_ == nullptr) return;
  const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // An invalid status code means the headers have not arrived yet.
  if (!code.isValid()) return;  // no answer yet
  answered_ = true;
  status_ = code.toInt();
  stallTimer_.start(std::max(1, options_.StallTimeoutMs));
  if (status_ < 200 || status_ > 299) {
    std::string message = "the server answered " + std::to_string(status_);
    const std::string phrase = ReplyBytes(
        reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed());
    if (!phrase.empty()) message += " " + Excerpt(phrase);
    const QByteArray location = reply_->rawHeader("Location").trimmed();
    if (status_ >= 300 && status_ <= 399 && !location.isEmpty())
      message += ", pointing to " +
                 Excerpt(std::string_view(location.constData(), std::size_t(location.size())),
                         kAddressChars) +
                 " (redirections are not followed)";
    Fail(HttpResult::HttpStatus, message);
    return;
  }
  // A length that is not a number counts as none announced.
  bool number = false;
  const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&number);
  // A zero or missing length leaves announced_ at 0: no percentage is shown and no truncation
  // check is made.
  if (number && length > 0) {
    if (length > options_.MaxBytes) {
      Fail(HttpResult::TooLarge, "the server announced " + ByteCount(length) + ", more than the " +
                                     ByteCount(options_.MaxBytes) + " allowed");
      return;
    }
    announced_ = length;
    if (options_.ShowProgress) state_.HttpContentLength = static_cast<std::int32_t>(length);
  }
}

void HttpDownloader::OnReadyRead() {
  if (!running_ || reply_ == nullptr) return;
  if (!answered_) {
    OnMetaData();
    // No body is read while OnMetaData has failed the download or has still seen no status.
    if (!running_ || !answered_) return;
  }
  const QByteArray chunk = reply_->readAll();
  if (chunk.isEmpty()) return;
  // With MaxBytes 16777216, 16777000 bytes already received plus a chunk of 300 gives 16777300,
  // which fails. A body of exactly MaxBytes passes.
  if (received_ + chunk.size() > options_.MaxBytes) {
    Fail(HttpResult::TooLarge,
         "the body is larger than the " + ByteCount(options_.MaxBytes) + " allowed");
    return;
  }
  try {
    // The chunk is written before it is counted, so received_ counts only bytes the file took.
    file_->Write(std::string_view(chunk.constData(), std::size_t(chunk.size())));
  } catch (const FileError& e) {
    Fail(HttpResult::FileError, e.what());
    return;
  }
  if (options_.Check) body_.append(chunk.constData(), std::size_t(chunk.size()));
  received_ += chunk.size();
  stallTimer_.start(std::max(1, options_.StallTimeoutMs));
  if (options_.ShowProgress) {
    state_.HttpReceived = static_cast<std::int32_t>(received_);
    ShowProgressText();
  }
  emit Progress(received_, announced_);
}

void HttpDownloader::ShowProgressText() {
  if (announced_ <= 0) return;
  // Rounded to the nearest percent: 1500 of 2000 announced bytes gives llround(75.0) = 75. The
  // early return above avoids dividing by zero.
  const long long percent = std::llround(100.0 / double(announced_) * double(received_));
  window_.SetProgressText("Download in progress " + std::to_string(percent) + "%");
}

void HttpDownloader::OnReplyFinished() {
  if (!running_ || reply_ == nullptr) return;
  // Headers and bytes still pending are taken first. running_ is checked after each step because
  // either may have failed the download.
  OnMetaData();
  if (!running_) return;
  OnReadyRead();
  if (!running_) return;
  const QNetworkReply::NetworkError error = reply_->error();
  const std::string errorText = reply_->errorString().toStdString();
  // Checked before the network error, so a connection cut after a length was announced reports how
  // many of the announced bytes came.
  if (announced_ > 0 && received_ < announced_) {
    Fail(HttpResult::Truncated, "the server sent " + std::to_string(received_) + " of the " +
                                    ByteCount(announced_) + " it announced");
    return;
  }
  if (error != QNetworkReply::NoError || !answered_) {
    const std::string host = QUrl(QString::fromStdString(url_)).host().toStdString();
    // A reply that was answered but ends in an error counts as Truncated; one with no answer at
    // all counts as ConnectionFailed.
    Fail(answered_ ? HttpResult::Truncated : HttpResult::ConnectionFailed,
         (answered_ ? "the connection to " : "no connection to ") + host + ": " + errorText);
    return;
  }
  // Check sees the whole body before Commit, so a rejected body never replaces the target.
  if (options_.Check) {
    const std::string why = options_.Check(body_);
    if (!why.empty()) {
      Fail(HttpResult::Rejected, why);
      return;
    }
  }
  try {
    file_->Commit();
  } catch (const FileError& e) {
    Fail(HttpResult::FileError, e.what());
    return;
  }
  // Result stays Ok by default; Bytes is filled in by Finish.
  HttpOutcome done;
  done.Status = status_;
  DropReply();
  Finish(done);
}

void HttpDownloader::Fail(HttpResult result, const std::string& message) {
  // A call after the end is ignored, for example a timer or the abort poll that fires after
  // OnReplyFinished has finished the download.
  if (!running_) return;
  HttpOutcome outcome;
  outcome.Result = result;
  outcome.Status = status_;
  outcome.Message = message;
  DropReply();
  Finish(outcome);
}

void HttpDownloader::DropReply() {
  if (reply_ == nullptr) return;
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  // Disconnected before the abort, so the finished signal that the abort causes does not come back
  // into this downloader.
  disconnect(reply, nullptr, this, nullptr);
  // Aborted from the event loop: the reply may be inside one of its own
  // signals, which Qt does not expect it to be aborted from.
  QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
  reply->deleteLater();
}

void HttpDownloader::Finish(HttpOutcome outcome) {
  if (!running_) return;
  stallTimer_.stop();
  totalTimer_.stop();
  abortPoll_.stop();
  file_.reset();  // removes the temporary file unless it was committed
  body_.clear();
  // Releases the memory that Check needed, which can be up to MaxBytes.
  body_.shrink_to_fit();
  // running_ is cleared before the emit, so a Finished handler may call Start again.
  running_ = false;
  // Set for every outcome, failures included.
  outcome.Bytes = received_;
  if (options_.ShowProgress) window_.SetProgressText("");
  emit Finished(outcome);
}

}  // namespace sky::app
