#pragma once
// What a screen reader hears of a widget: the name its accessibility
// interface reports, whatever set it (an accessible name, a label's text).
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace sky::test {

// The accessible name of the widget as assistive technology reads it;
// "<no accessible interface>" when Qt gives the widget none.
QString HeardName(QWidget* widget);

// One operation that rewrites a label, and the text it leaves there.
struct LabelStep {
  std::function<void()> act;
  QString shown;
};

// Runs the steps in turn and checks after each that the label shows its
// text and is heard by it. False at the first difference, which QTest has
// then reported.
bool ShownAndHeardAfterEach(QLabel* label, const std::vector<LabelStep>& steps);

}  // namespace sky::test
