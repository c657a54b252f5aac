#pragma once
// What a screen reader hears of a widget: the name its accessibility
// interface reports, whatever set it (an accessible name, a label's text).
#include <QString>

class QWidget;

namespace sky::test {

// The accessible name of the widget as assistive technology reads it;
// "<no accessible interface>" when Qt gives the widget none.
QString HeardName(QWidget* widget);

}  // namespace sky::test
