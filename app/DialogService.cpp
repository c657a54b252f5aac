#include "app/DialogService.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace sky::app {

namespace {

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string Bytes(const QString& s) { return s.toUtf8().toStdString(); }

QString CaptionOf(QWidget* parent) {
  return parent != nullptr ? parent->window()->windowTitle() : QStringLiteral("SkyBench");
}

QString Suffix(const std::string& suffix) {
  QString s = Text(suffix);
  while (s.startsWith('.')) s.remove(0, 1);
  return s;
}

bool RunFileDialog(QWidget* parent, FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, Text(request.Title), Text(request.Folder));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  QStringList filters;
  for (const std::string& f : FileDialogFilterTexts(request.Filters)) filters << Text(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index =
        request.FilterIndex >= 1 && request.FilterIndex <= filters.size() ? request.FilterIndex : 1;
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!request.DefaultSuffix.empty()) dialog.setDefaultSuffix(Suffix(request.DefaultSuffix));
  if (!request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.FileName.empty()) dialog.selectFile(Text(request.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.FileName = Bytes(dialog.selectedFiles().first());
  const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
  request.FilterIndex = chosen >= 0 ? int(chosen) + 1 : 1;
  return true;
}

}  // namespace

std::vector<std::string> FileDialogFilterTexts(const std::vector<FileFilter>& filters) {
  std::vector<std::string> out;
  for (const FileFilter& f : filters) {
    std::string patterns = f.Pattern;
    for (char& c : patterns)
      if (c == ';') c = ' ';
    out.push_back(f.Name + " (" + patterns + ")");
  }
  return out;
}

bool QtDialogService::AskYesNo(const std::string& question) {
  return QMessageBox::question(ParentWindow(), CaptionOf(ParentWindow()), Text(question),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogService::Warn(const std::string& message) {
  QMessageBox::warning(ParentWindow(), CaptionOf(ParentWindow()), Text(message), QMessageBox::Ok);
}

void QtDialogService::Error(const std::string& message) {
  QMessageBox::critical(ParentWindow(), CaptionOf(ParentWindow()), Text(message), QMessageBox::Ok);
}

bool QtDialogService::OpenFile(FileDialogRequest& request) {
  return RunFileDialog(ParentWindow(), request, QFileDialog::AcceptOpen);
}

bool QtDialogService::SaveFile(FileDialogRequest& request) {
  return RunFileDialog(ParentWindow(), request, QFileDialog::AcceptSave);
}

int QtDialogService::Exec(QDialog& dialog) { return dialog.exec(); }

}  // namespace sky::app
