#include "app/ShownText.h"

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>

#include "data/ShownText.h"

namespace sky::app {

namespace {

// What the program last put into an edit, and how the edit then showed it.
constexpr char kStoredBytes[] = "skybenchStoredBytes";
constexpr char kStoredShown[] = "skybenchStoredShown";

QString ReadEdit(const QLineEdit* edit, EditReading reading) {
  return reading == EditReading::DisplayedText ? edit->displayText() : edit->text();
}

}  // namespace

QString ShownText(std::string_view bytes) {
  const std::string utf8 = ShownUtf8(bytes);
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString ShownText(std::string_view bytes, std::size_t maxChars) {
  return ShownText(CutToChars(bytes, maxChars));
}

std::string TextBytes(const QString& text) { return text.toUtf8().toStdString(); }

void SetStoredText(QLineEdit* edit, std::string_view bytes, EditReading reading) {
  edit->setText(ShownText(bytes));
  // The edit may refuse or cut what it shows (a length limit, a mask): the
  // bytes are given back only for the text it really shows.
  edit->setProperty(kStoredBytes, QByteArray(bytes.data(), qsizetype(bytes.size())));
  edit->setProperty(kStoredShown, ReadEdit(edit, reading));
}

std::string StoredText(const QLineEdit* edit, EditReading reading) {
  const QString now = ReadEdit(edit, reading);
  const QVariant shown = edit->property(kStoredShown);
  if (shown.isValid() && shown.toString() == now)
    return edit->property(kStoredBytes).toByteArray().toStdString();
  return TextBytes(now);
}

}  // namespace sky::app
