#include "app/Screenshot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QTabWidget>

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

namespace sky::app {

bool SaveTabScreenshots(TSMain& window, const QString& target) {
  QTabWidget* tabs = window.Form().MainPageControl;
  const QFileInfo info(target);
  const QString stem = info.path() + "/" + info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
  bool ok = true;
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    const QPixmap shot = window.grab();
    if (i == 0) ok = shot.save(target) && ok;
    ok = shot.save(
             QStringLiteral("%1-%2-%3.%4").arg(stem).arg(i + 1).arg(tabs->tabText(i), suffix)) &&
         ok;
  }
  tabs->setCurrentIndex(0);
  return ok;
}

}  // namespace sky::app
