// SkyBench: the desktop companion of the Kestrix Vyr instrument.
#include <QApplication>
#include <QTimer>

#include "app/MainWindow.h"
#include "app/Screenshot.h"
#include "app/VersionsCheck.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("skybench"));
  sky::app::TSMain window;
  // SKYBENCH_SCREENSHOT=/tmp/shot.png saves a picture of every tab and quits
  // (without asking the web server for the versions file).
  const QString target = qEnvironmentVariable("SKYBENCH_SCREENSHOT");
  if (target.isEmpty()) sky::app::InstallVersionsCheck(window);
  window.show();
  if (!target.isEmpty()) {
    QTimer::singleShot(300, &window, [&window, target] {
      sky::app::SaveTabScreenshots(window, target);
      QApplication::exit(0);
    });
  }
  return app.exec();
}
