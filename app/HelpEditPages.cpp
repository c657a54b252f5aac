/*
 * Builds, for each HelpKeys row, a fixed-height line holding a monospace caption and a QLineEdit,
 * placed in the scroll area of that row's page. It then serves those edits to the help codec by
 * code. The edit width and the caption column are computed once, from the widest caption and from
 * a slot's worth of letters, so every line lines up. Until Build has run, every entry in edits_ is
 * null, so FindEdit returns nullptr and GetText and SetText throw std::out_of_range.
 */
#include "app/HelpEditPages.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <stdexcept>

#include "app/ShownText.h"

namespace sky::app {
namespace {

// Geometry of one line, in pixels.
constexpr int kLineHeight = 30;
constexpr int kCaptionLeft = 4;
constexpr int kEditLeft = 80;
constexpr int kMinEditWidth = 200;

// Refuses a change that makes the text longer, in UTF-8, than its slot. A
// text that is already longer (Latin-1 bytes, two each in UTF-8) may
// still be edited; it is cut when encoded.
class SlotBytesValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& /*pos*/) const override {
    // Counts UTF-8 bytes, not characters: a text of HelpTextSize plain letters passes, but
    // replacing one letter with a two-byte character makes it one byte too long, so the change is
    // refused.
    return input.toUtf8().size() <= qsizetype(HelpTextSize) ? Acceptable : Invalid;
  }
};

QFont CaptionFont(const QFont& base) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // A font sized in pixels has no point size (pointSizeF is negative), so 9 points is used in that
  // case.
  font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : 9.0);
  return font;
}

void PlaceVertically(QWidget* w, int x, int width) {
  // The height is capped at 26 pixels and centred in the line: a size hint of 22 gives a top of 4.
  const int height = std::min(w->sizeHint().height(), kLineHeight - 4);
  w->setGeometry(x, (kLineHeight - height) / 2, width, height);
}

}  // namespace

HelpEditPages::HelpEditPages(QObject* parent) : QObject(parent) {}

void HelpEditPages::Build(QScrollArea* mainPage, QScrollArea* advancedPage,
                          QScrollArea* variometerPage) {
  QScrollArea* const pages[] = {mainPage, advancedPage, variometerPage};
  const QFont captionFont = CaptionFont(mainPage->font());
  const QFontMetrics captionMetrics(captionFont);
  int captionWidth = 0;
  for (const THelp& row : HelpKeys)
    captionWidth = std::max(captionWidth, captionMetrics.horizontalAdvance(ShownText(row.Code)));
  // The edits start at 80 pixels or 8 pixels right of the widest caption, whichever is larger.
  const int editLeft = std::max(kEditLeft, kCaptionLeft + captionWidth + 8);
  const QFontMetrics editMetrics(mainPage->font());
  // Room for a full slot of ordinary letters.
  const int editWidth =
      std::max(kMinEditWidth,
               editMetrics.horizontalAdvance(QString(int(HelpTextSize), QLatin1Char('n'))) + 16);
  // One validator, owned by this object, serves every edit.
  auto* validator = new SlotBytesValidator(this);

  for (std::size_t i = 0; i < HelpKeys.size(); ++i) {
    const THelp& row = HelpKeys[i];
    const QString code = ShownText(row.Code);
    // The value of HelpPageOf indexes pages, which is in the order main, advanced, variometer.
    QWidget* contents = pages[static_cast<int>(HelpPageOf(row))]->widget();

    auto* line = new QWidget(contents);
    line->setObjectName(QStringLiteral("HlLine") + code);
    line->setFixedHeight(kLineHeight);
    line->setMinimumWidth(editLeft + editWidth + 8);
    HelpPanels[i] = line;

    auto* caption = new QLabel(code, line);
    caption->setFont(captionFont);
    PlaceVertically(caption, kCaptionLeft, captionWidth + 2);
    HelpCaptions[i] = caption;

    auto* edit = new QLineEdit(line);
    edit->setObjectName(QStringLiteral("ed") + code);
    edit->setAccessibleName(code);
    edit->setMaxLength(int(HelpTextSize));
    edit->setValidator(validator);
    PlaceVertically(edit, editLeft, editWidth);
    caption->setBuddy(edit);
    connect(edit, &QLineEdit::textEdited, this, &HelpEditPages::EditingDone);
    edits_[i] = edit;

    // Each page's contents widget must already have a layout; the stretch added after the loop
    // keeps the lines at the top.
    contents->layout()->addWidget(line);
  }
  for (QScrollArea* page : pages)
    static_cast<QVBoxLayout*>(page->widget()->layout())->addStretch(1);
}

QLineEdit* HelpEditPages::FindEdit(const std::string& code) const {
  const THelp* row = FindHelpKey(code);
  // The index is the row's position in HelpKeys, found by pointer difference, so FindHelpKey must
  // return a pointer into HelpKeys itself.
  return row == nullptr ? nullptr : edits_[std::size_t(row - HelpKeys.data())];
}

QLineEdit* HelpEditPages::Require(const std::string& code) const {
  QLineEdit* edit = FindEdit(code);
  if (edit == nullptr) throw std::out_of_range("No help text named " + code);
  return edit;
}

std::string HelpEditPages::GetText(const std::string& code) const {
  return StoredText(Require(code));
}

void HelpEditPages::SetText(const std::string& code, const std::string& text) {
  QLineEdit* edit = Require(code);
  // setText raises no textEdited: the program's text is no user edit.
  SetStoredText(edit, text);
}

}  // namespace sky::app
