#pragma once
// Every modal question, message, file dialog and custom dialog of the program
// goes through this one service, so that window tests can answer them.
#include <string>
#include <vector>

#include "data/Prompter.h"

class QDialog;
class QWidget;

namespace sky::app {

struct FileFilter {
  std::string Name;     // "Kestrix flight file"
  std::string Pattern;  // "*.kxf" (several separated by ";" or blanks)
};

// What a file dialog shows, and what the user chose.
struct FileDialogRequest {
  std::string Title;
  std::string Folder;               // initial folder
  std::vector<FileFilter> Filters;  // in filter-index order
  int FilterIndex = 1;              // 1-based; in: preselected, out: the chosen one
  std::string DefaultSuffix;        // ".kxf" or "kxf": added when the name has none
  std::string FileName;             // in: proposed name, out: the chosen path
  bool OverwritePrompt = true;      // save dialogs: ask before replacing a file
};

class DialogService : public Prompter {
 public:
  // Prompter: a Yes/No confirmation (true = Yes), a warning and an error with OK.
  bool AskYesNo(const std::string& question) override = 0;
  void Warn(const std::string& message) override = 0;
  void Error(const std::string& message) override = 0;

  // File dialogs: true when the user chose a file (request.FileName and
  // request.FilterIndex then hold the choice), false when cancelled.
  virtual bool OpenFile(FileDialogRequest& request) = 0;
  virtual bool SaveFile(FileDialogRequest& request) = 0;

  // Shows a dialog of the program modally and returns its result code
  // (QDialog::Accepted / Rejected or the value given to done()).
  virtual int Exec(QDialog& dialog) = 0;

  // The window that dialogs are centred on (may stay null).
  void SetParentWindow(QWidget* parent) { parent_ = parent; }
  QWidget* ParentWindow() const { return parent_; }

 private:
  QWidget* parent_ = nullptr;
};

// The real dialogs: QMessageBox and QFileDialog.
class QtDialogService : public DialogService {
 public:
  bool AskYesNo(const std::string& question) override;
  void Warn(const std::string& message) override;
  void Error(const std::string& message) override;
  bool OpenFile(FileDialogRequest& request) override;
  bool SaveFile(FileDialogRequest& request) override;
  int Exec(QDialog& dialog) override;
};

// "Name (*.a *.b)" lines for a QFileDialog, and the suffix with no dot.
std::vector<std::string> FileDialogFilterTexts(const std::vector<FileFilter>& filters);

}  // namespace sky::app
