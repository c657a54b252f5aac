#pragma once
// Text between the core's byte strings and the window. Text that comes from
// outside (files, the instrument) is shown by one rule: well-formed UTF-8 as
// it is, any other byte as Latin-1. What the user types is stored as UTF-8.
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

class QLineEdit;

namespace sky::app {

QString ShownText(std::string_view bytes);

// A log line or a message is shown with at most so many characters: a
// message quoting a huge field stays short, and laying it out stays quick.
inline constexpr std::size_t kMaxLogLineChars = 1000;
inline constexpr std::size_t kMaxMessageChars = 2000;
// The text shown, cut after maxChars characters with "..." added.
QString ShownText(std::string_view bytes, std::size_t maxChars);
std::string TextBytes(const QString& text);

// An edit that shows stored bytes and gives them back unchanged while its
// text is left as shown, so that opening and confirming an editor keeps a
// Latin-1 name byte for byte (or a text the edit cannot show whole, such as
// a number longer than its mask). A masked edit whose blanks count is read
// by its displayed text.
enum class EditReading { Text, DisplayedText };
void SetStoredText(QLineEdit* edit, std::string_view bytes,
                   EditReading reading = EditReading::Text);
std::string StoredText(const QLineEdit* edit, EditReading reading = EditReading::Text);

}  // namespace sky::app
