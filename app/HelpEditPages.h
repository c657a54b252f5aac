#pragma once
// The generated lines of the three help pages: one line per row of HelpKeys
// (the code as caption, an edit named "ed" + code), and the help codec's view
// of those edits.
//
// Texts are bytes; an edit shows them as UTF-8. What the program put into an
// edit is read back byte for byte while the user has not changed what the
// edit shows, so bytes an edit cannot show (a text that is no UTF-8) go back
// to the image as they came. An edit takes at most 32 characters and no more
// than its 32-byte slot holds in UTF-8. Texts set by the program never count
// as an edit; only what the user types raises EditingDone.
#include <QObject>
#include <array>
#include <string>

#include "data/HelpEditor.h"
#include "data/HelpKeys.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace sky::app {

class HelpEditPages : public QObject, public HelpEditor {
  Q_OBJECT

 public:
  explicit HelpEditPages(QObject* parent = nullptr);

  // Builds every line, in table order, into the scroll area of its page
  // (main, advanced, variometer). Run once.
  void Build(QScrollArea* mainPage, QScrollArea* advancedPage, QScrollArea* variometerPage);

  // The edit of a row, by its code ignoring letter case; nullptr when no row
  // has that code.
  QLineEdit* FindEdit(const std::string& code) const;

  // Per row (index into HelpKeys): the line and its caption.
  std::array<QWidget*, HelpKeyCount> HelpPanels{};
  std::array<QLabel*, HelpKeyCount> HelpCaptions{};

  // HelpEditor; both throw std::out_of_range for a code that names no row.
  std::string GetText(const std::string& code) const override;
  void SetText(const std::string& code, const std::string& text) override;

 signals:
  // The user changed a text.
  void EditingDone();

 private:
  QLineEdit* Require(const std::string& code) const;

  std::array<QLineEdit*, HelpKeyCount> edits_{};
};

}  // namespace sky::app
