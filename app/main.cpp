// SkyBench: the desktop companion of the Kestrix Vyr instrument.
#include <QApplication>
#include <QTimer>

#include "app/MainWindow.h"
#include "app/Screenshot.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("skybench"));
  sky::app::TSMain window;
  window.show();
  // SKYBENCH_SCREENSHOT=/tmp/shot.png saves a picture of every tab and quits.
  if (const QString target = qEnvironmentVariable("SKYBENCH_SCREENSHOT"); !target.isEmpty()) {
    QTimer::singleShot(300, &window, [&window, target] {
      sky::app::SaveTabScreenshots(window, target);
      QApplication::exit(0);
    });
  }
  return app.exec();
}
