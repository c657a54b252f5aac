#include "support/HeardName.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

namespace sky::test {

QString HeardName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  if (face == nullptr) return QStringLiteral("<no accessible interface>");
  return face->text(QAccessible::Name);
}

}  // namespace sky::test
