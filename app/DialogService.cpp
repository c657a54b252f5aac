/*
 * Implements the program's dialogs with Qt: message boxes for questions, warnings and errors, and
 * a single QFileDialog routine for both open and save. A file request goes in with a title,
 * folder, filters, preselected filter and proposed name. It comes back with the chosen path and
 * the 1-based index of the chosen filter.
 */
#include "app/DialogService.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include "app/ShownText.h"

namespace sky::app {

namespace {

QString CaptionOf(QWidget* parent) {
  // Message boxes take the title of the parent's top-level window, or the program name when there
  // is no parent.
  return parent != nullptr ? parent->window()->windowTitle() : QStringLiteral("SkyBench");
}

QString Suffix(const std::string& suffix) {
  QString s = ShownText(suffix);
  while (s.startsWith('.')) s.remove(0, 1);
  return s;
}

// The extension of a filter's first pattern ("*.igc" gives "igc"); empty for
// patterns such as "*" or "*.*".
QString FilterSuffix(const std::string& pattern) {
  // Only the first of the ';'-separated patterns counts. For example, "*.igc;*.IGC" gives "igc",
  // while "*.k?f" gives an empty suffix.
  const QString first = ShownText(pattern).split(';').first().trimmed();
  if (!first.startsWith("*.")) return {};
  const QString suffix = first.mid(2);
  return suffix.contains('*') || suffix.contains('?') ? QString() : suffix;
}

bool RunFileDialog(QWidget* parent, FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, ShownText(request.Title), ShownText(request.Folder));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  QStringList filters;
  for (const std::string& f : FileDialogFilterTexts(request.Filters)) filters << ShownText(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index =
        request.FilterIndex >= 1 && request.FilterIndex <= filters.size() ? request.FilterIndex : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!request.DefaultSuffix.empty()) dialog.setDefaultSuffix(Suffix(request.DefaultSuffix));
  if (mode == QFileDialog::AcceptSave && !request.Filters.empty()) {
    // A name typed without extension takes the chosen filter's, so "trip"
    // saved with the KMZ filter becomes "trip.kmz".
    auto follow = [&dialog, &request, filters](const QString& chosen) {
      // Position i in filters matches request.Filters, because FileDialogFilterTexts makes one
      // text per filter in order.
      const qsizetype i = filters.indexOf(chosen);
      if (i < 0) return;
      const QString suffix = FilterSuffix(request.Filters[std::size_t(i)].Pattern);
      if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    // The lambda runs on each filterSelected signal and once here for the preselected filter;
    // filters is captured by copy.
    follow(dialog.selectedNameFilter());
  }
  if (!request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.FileName.empty()) dialog.selectFile(ShownText(request.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.FileName = TextBytes(dialog.selectedFiles().first());
  const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  // A selected filter that is not in the list is reported as index 1.
  request.FilterIndex = chosen >= 0 ? int(chosen) + 1 : 1;
  return true;
}

}  // namespace

std::vector<std::string> FileDialogFilterTexts(const std::vector<FileFilter>& filters) {
  std::vector<std::string> out;
  for (const FileFilter& f : filters) {
    std::string patterns = f.Pattern;
    // The ';' separators become blanks. For example, {"Flights", "*.kxf;*.igc"} gives "Flights
    // (*.kxf *.igc)".
    for (char& c : patterns)
      if (c == ';') c = ' ';
    out.push_back(f.Name + " (" + patterns + ")");
  }
  return out;
}

bool QtDialogService::AskYesNo(const std::string& question) {
  // No is the default button, so pressing Enter without choosing answers No.
  return QMessageBox::question(
             ParentWindow(), CaptionOf(ParentWindow()), ShownText(question, kMaxMessageChars),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogService::Warn(const std::string& message) {
  QMessageBox::warning(ParentWindow(), CaptionOf(ParentWindow()),
                       ShownText(message, kMaxMessageChars), QMessageBox::Ok);
}

void QtDialogService::Error(const std::string& message) {
  QMessageBox::critical(ParentWindow(), CaptionOf(ParentWindow()),
                        ShownText(message, kMaxMessageChars), QMessageBox::Ok);
}

bool QtDialogService::OpenFile(FileDialogRequest& request) {
  return RunFileDialog(ParentWindow(), request, QFileDialog::AcceptOpen);
}

bool QtDialogService::SaveFile(FileDialogRequest& request) {
  return RunFileDialog(ParentWindow(), request, QFileDialog::AcceptSave);
}

int QtDialogService::Exec(QDialog& dialog) { return dialog.exec(); }

}  // namespace sky::app
