/*
 * HeardName asks Qt for a widget's accessibility interface and returns its name, or a marker when
 * there is none. ShownAndHeardAfterEach runs each step's action, then compares both the label's
 * text and its accessible name with the step's expected text. It stops at the first failure that
 * QTest reports.
 */
#include "support/HeardName.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace sky::test {

QString HeardName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  if (face == nullptr) return QStringLiteral("<no accessible interface>");
  return face->text(QAccessible::Name);
}

namespace {

// QCOMPARE returns from the function it stands in: one step per call.
void CheckStep(QLabel* label, const LabelStep& step) {
  step.act();
  QCOMPARE(label->text(), step.shown);
  QCOMPARE(HeardName(label), step.shown);
}

}  // namespace

bool ShownAndHeardAfterEach(QLabel* label, const std::vector<LabelStep>& steps) {
  for (const LabelStep& step : steps) {
    CheckStep(label, step);
    // currentTestFailed is also true after a failure earlier in the same test, which ends the loop
    // at once.
    if (QTest::currentTestFailed()) return false;
  }
  return true;
}

}  // namespace sky::test
