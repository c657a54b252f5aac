#pragma once
// A dialog service for window tests: it records every question, message, file
// dialog and custom dialog the program shows, and answers from queues filled
// by the test. A question or dialog with no queued answer is recorded as
// unexpected and answered No / Cancel.
#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/DialogService.h"

namespace sky::test {

struct DialogRecord {
  enum class Kind { Question, Warning, Error, OpenFile, SaveFile, Dialog };
  Kind What;
  std::string Text;                // question or message; file dialog title; dialog class name
  app::FileDialogRequest Request;  // file dialogs: what was asked
};

class ScriptedDialogs : public app::DialogService {
 public:
  // Answers, consumed in order.
  void QueueYesNo(bool yes) { answers_.push_back(yes); }
  void QueueFile(const std::string& path, int filterIndex = 1) {
    files_.push_back({true, path, filterIndex});
  }
  void QueueFileCancel() { files_.push_back({false, "", 0}); }
  // The function gets the dialog (built, not shown) and returns its result
  // code, e.g. after clicking its buttons.
  void QueueDialog(std::function<int(QDialog&)> answer) { dialogs_.push_back(std::move(answer)); }

  // Runs before every answer (to look at the window when the user would).
  std::function<void(const DialogRecord&)> OnShow;

  const std::vector<DialogRecord>& Records() const { return records_; }
  std::vector<std::string> Texts(DialogRecord::Kind kind) const;
  // What was shown without a queued answer.
  const std::vector<std::string>& Unexpected() const { return unexpected_; }
  bool AllAnswersUsed() const { return answers_.empty() && files_.empty() && dialogs_.empty(); }
  void Clear();

  bool AskYesNo(const std::string& question) override;
  void Warn(const std::string& message) override;
  void Error(const std::string& message) override;
  bool OpenFile(app::FileDialogRequest& request) override;
  bool SaveFile(app::FileDialogRequest& request) override;
  int Exec(QDialog& dialog) override;

 private:
  struct FileAnswer {
    bool Accept;
    std::string Path;
    int FilterIndex;
  };
  const DialogRecord& Record(DialogRecord::Kind kind, std::string text,
                             const app::FileDialogRequest& request = {});
  bool AnswerFile(app::FileDialogRequest& request);

  std::deque<bool> answers_;
  std::deque<FileAnswer> files_;
  std::deque<std::function<int(QDialog&)>> dialogs_;
  std::vector<DialogRecord> records_;
  std::vector<std::string> unexpected_;
};

}  // namespace sky::test
