/*
 * Checks a label's font settings and then the advance of every character of its text against the
 * first, so that fixed pitch is judged by measurement. QVERIFY2 records a failure and returns from
 * CheckFixedPitch. DrawnInFixedPitch then reads QTest::currentTestFailed, which is also true if an
 * earlier check in the same test failed.
 */
#include "support/FixedPitchCaption.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QString>
#include <QTest>

namespace sky::test {

namespace {

// QVERIFY returns from the function it stands in.
void CheckFixedPitch(const QLabel* caption) {
  const QFont font = caption->font();
  const QString text = caption->text();
  QVERIFY2(font.fixedPitch(), qPrintable(text));
  QVERIFY2(font.styleHint() == QFont::Monospace || font.styleHint() == QFont::TypeWriter,
           qPrintable(text));
  // An empty text would leave text.front() with no character to measure.
  QVERIFY2(!text.isEmpty(), "a caption without text");
  const QFontMetricsF metrics(font);
  const qreal first = metrics.horizontalAdvance(text.front());
  QVERIFY2(first > 0, qPrintable(text));
  for (const QChar c : text) {
    const qreal advance = metrics.horizontalAdvance(c);
    QVERIFY2(advance == first, qPrintable(QStringLiteral("\"%1\": '%2' is %3 wide, '%4' %5")
                                              .arg(text, QString(c))
                                              .arg(advance)
                                              .arg(QString(text.front()))
                                              .arg(first)));
  }
}

}  // namespace

bool DrawnInFixedPitch(const QLabel* caption) {
  CheckFixedPitch(caption);
  return !QTest::currentTestFailed();
}

}  // namespace sky::test
