/*
 * Grabs the main window once per tab, then once with its header and log panel showing a transfer
 * in progress, then grabs the options dialog. Each file name is built from the target's folder,
 * base name and suffix. Every save is attempted even after one fails, and the result is false if
 * any failed.
 */
#include "app/Screenshot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QTabWidget>

#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "ui_MainWindow.h"

namespace sky::app {

bool SaveTabScreenshots(TSMain& window, const QString& target) {
  QTabWidget* tabs = window.Form().MainPageControl;
  const QFileInfo info(target);
  // Target "/tmp/x.png" gives stem "/tmp/x" and suffix "png". A target without a suffix is saved
  // as PNG.
  const QString stem = info.path() + "/" + info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
  bool ok = true;
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    // Lets the newly selected tab lay out and paint before the grab, so the picture shows that tab
    // and not the one before it.
    QCoreApplication::processEvents();
    const QPixmap shot = window.grab();
    if (i == 0) ok = shot.save(target) && ok;
    // The save comes before "&& ok", so a failed earlier save does not skip this one. Tab 1 titled
    // "Flights" gives "/tmp/x-1-Flights.png".
    ok = shot.save(
             QStringLiteral("%1-%2-%3.%4").arg(stem).arg(i + 1).arg(tabs->tabText(i), suffix)) &&
         ok;
  }
  tabs->setCurrentIndex(0);

  // The header and log panel during a transfer.
  window.AppendLog("Configuration downloading...");
  window.AppendLog("Selected com port: /dev/ttyUSB0");
  window.AppendLog("PLEASE WAIT. Do not disconnect the device.");
  window.SetProgressText("Reading 1.50 Kbytes");
  window.SetBusyVisible(true);
  window.SetAbortVisible(true);
  window.ShowNewFirmware();
  QCoreApplication::processEvents();
  ok = window.grab().save(QStringLiteral("%1-busy.%2").arg(stem, suffix)) && ok;

  const SharedState& s = window.State();
  // Built from the current settings, so its controls show the values the window uses.
  TSOptions options({s.CoordFmt, s.Units, s.SpeedUnits, s.MapURL, s.KestrixPath}, &window);
  options.show();
  QCoreApplication::processEvents();
  ok = options.grab().save(QStringLiteral("%1-options.%2").arg(stem, suffix)) && ok;
  return ok;
}

}  // namespace sky::app
