#pragma once
// The versions check at the end of the main window's first showing: the
// versions file is downloaded from "VersionsURL" into the data root's
// "kestrix.inf" and read; the log tells whether a newer program exists, and
// the newest firmware it names is what the device link announces to the
// owner of an older instrument.
//
// The check runs in the background: the window is usable at once, and the
// file kept from an earlier run gives the firmware until the new one is in.
// The download is bounded (64 KiB, 30 s in all) and a page that is not a
// versions file never replaces the one kept.
#include <QObject>
#include <string>

#include "app/HttpDownloader.h"

namespace sky {
class DeviceLink;
}

namespace sky::app {

struct SharedState;
class WindowServices;
class TSMain;

class VersionsCheck : public QObject {
  Q_OBJECT

 public:
  static constexpr std::int64_t kMaxBytes = 64 * 1024;
  static constexpr int kTimeoutMs = 30000;

  VersionsCheck(SharedState& state, DeviceLink& link, WindowServices& window, std::string url,
                QObject* parent = nullptr);

  // Reads the kept versions file (the firmware only, nothing logged) and
  // starts the download into the state's VersionsFile; returns at once.
  // Does nothing while a check runs.
  void Start();
  bool Running() const { return downloader_.Running(); }
  const std::string& Url() const { return url_; }
  // The download's options (tests shorten the time-outs).
  HttpDownloadOptions& Options() { return options_; }

 signals:
  // The outcome has been logged and the firmware stored.
  void Finished();

 private:
  void OnDownloaded(const HttpOutcome& outcome);

  SharedState& state_;
  DeviceLink& link_;
  WindowServices& window_;
  std::string url_;
  std::string path_;
  HttpDownloadOptions options_;
  HttpDownloader downloader_;
};

// Makes the window run a versions check against its settings' "VersionsURL"
// at the end of its first showing. The check belongs to the window; it is
// returned so that callers may adjust it before the window is shown.
VersionsCheck* InstallVersionsCheck(TSMain& window);

}  // namespace sky::app
