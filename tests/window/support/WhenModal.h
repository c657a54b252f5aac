#pragma once
// Answering the real modal dialogs of the program from a test: a timer polls
// every 10 ms (at most 5 s) for a modal dialog of type W and acts on it once.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace sky::test {

template <class W>
void WhenModal(std::function<void(W*)> act) {
  auto* timer = new QTimer;
  auto* started = new QElapsedTimer;
  started->start();
  QObject::connect(timer, &QTimer::timeout, [timer, started, act] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      act(w);
    } else if (started->elapsed() < 5000) {
      return;
    } else {
      timer->stop();
    }
    timer->deleteLater();
    delete started;
  });
  timer->start(10);
}

}  // namespace sky::test
