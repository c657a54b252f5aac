#include "app/ShownText.h"

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>

#include "data/ShownText.h"

namespace sky::app {

namespace {
constexpr char kStoredBytes[] = "skybenchStoredBytes";
constexpr char kStoredShown[] = "skybenchStoredShown";
}  // namespace

QString ShownText(std::string_view bytes) {
  const std::string utf8 = ShownUtf8(bytes);
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString ShownText(std::string_view bytes, std::size_t maxChars) {
  return ShownText(CutToChars(bytes, maxChars));
}

std::string TextBytes(const QString& text) { return text.toUtf8().toStdString(); }

void SetStoredText(QLineEdit* edit, std::string_view bytes) {
  const QString shown = ShownText(bytes);
  edit->setText(shown);
  // The edit may refuse or cut what it shows (a length limit, a mask): the
  // bytes are given back only for the text it really shows.
  edit->setProperty(kStoredBytes, QByteArray(bytes.data(), qsizetype(bytes.size())));
  edit->setProperty(kStoredShown, edit->text());
}

std::string StoredText(const QLineEdit* edit) {
  const QVariant shown = edit->property(kStoredShown);
  if (shown.isValid() && shown.toString() == edit->text())
    return edit->property(kStoredBytes).toByteArray().toStdString();
  return TextBytes(edit->text());
}

}  // namespace sky::app
