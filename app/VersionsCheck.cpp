/*
 * Keeps the firmware and program versions up to date in the background. Start reads the kept file
 * so the device link has a firmware at once, then hands the download to the HttpDownloader, whose
 * Finished signal arrives in OnDownloaded. That slot logs the outcome and reads the file again,
 * whether or not the download succeeded. It then stores the firmware, compares the program version
 * and emits Finished. Start does nothing while a download runs, so path_ stays the file that
 * download writes.
 */
#include "app/VersionsCheck.h"

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/SharedState.h"
#include "app/WindowServices.h"
#include "formats/VersionsFile.h"
#include "protocol/DeviceLink.h"

namespace sky::app {

VersionsCheck::VersionsCheck(SharedState& state, DeviceLink& link, WindowServices& window,
                             std::string url, QObject* parent)
    : QObject(parent),
      state_(state),
      link_(link),
      window_(window),
      url_(std::move(url)),
      downloader_(state, window, this) {
  options_.MaxBytes = kMaxBytes;
  options_.StallTimeoutMs = kTimeoutMs;
  options_.TotalTimeoutMs = kTimeoutMs;
  // The check runs beside whatever the user starts: it leaves the progress
  // label and the Abort control to the user's own transfers and downloads.
  options_.ShowProgress = false;
  options_.AbortRequested = nullptr;
  // The check returns an empty text for a body that reads as a versions file, and a refusal text
  // for anything else.
  options_.Check = [](const std::string& body) -> std::string {
    return IsVersionsText(body) ? "" : "the file received is not a versions file";
  };
  connect(&downloader_, &HttpDownloader::Finished, this, &VersionsCheck::OnDownloaded);
}

void VersionsCheck::Start() {
  if (downloader_.Running()) return;
  path_ = state_.Folders.VersionsFile;
  // The firmware is read before the download begins, so until the new file is in, the link
  // announces what the kept file names.
  link_.LatestFirmware = ReadVersionsFile(path_).Firmware;
  downloader_.Start(url_, path_, options_);
}

void VersionsCheck::OnDownloaded(const HttpOutcome& outcome) {
  if (outcome.Ok()) {
    window_.Log("Versions file successfully update.");
  } else {
    window_.Log(
        "Problem to update versions info file. To update this file you must be connected to "
        "internet.");
    window_.Log("Versions file not updated from " + url_ + ": " + outcome.Message + ".");
  }
  // A failed download kept the earlier file, which is read instead.
  const VersionsInfo versions = ReadVersionsFile(path_);
  link_.LatestFirmware = versions.Firmware;
  // Only the program version is compared here; the firmware is stored whatever the comparison
  // gives.
  if (IsNewerVersion(kProgramVersion, versions.Program)) {
    window_.Log("New SkyBench version available. Please download it form Kestrix web site.");
  } else {
    window_.Log("SkyBench is updated.");
  }
  emit Finished();
}

// The window owns the check as its QObject parent, and the stored lambda holds only the raw
// pointer, so the check lives as long as the window that calls it.
VersionsCheck* InstallVersionsCheck(TSMain& window) {
  auto* check = new VersionsCheck(window.State(), window.Link(), window,
                                  ReadVersionsURL(window.Settings()), &window);
  window.VersionsCheck = [check] { check->Start(); };
  return check;
}

}  // namespace sky::app
