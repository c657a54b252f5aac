/*
 * Records each question, message and dialog the program shows, then answers it from the front of a
 * queue filled by the test. Yes/no answers, file answers and custom-dialog functions each have
 * their own queue, and open and save dialogs share the file queue. When the queue is empty, the
 * request is noted as unexpected and gets No, Cancel or Rejected.
 */
#include "support/ScriptedDialogs.h"

#include <QDialog>

namespace sky::test {

std::vector<std::string> ScriptedDialogs::Texts(DialogRecord::Kind kind) const {
  std::vector<std::string> out;
  for (const DialogRecord& r : records_)
    if (r.What == kind) out.push_back(r.Text);
  return out;
}

void ScriptedDialogs::Clear() {
  answers_.clear();
  files_.clear();
  dialogs_.clear();
  records_.clear();
  unexpected_.clear();
}

const DialogRecord& ScriptedDialogs::Record(DialogRecord::Kind kind, std::string text,
                                            const app::FileDialogRequest& request) {
  // OnShow runs once the record is stored and before any answer is taken, so the record is already
  // in Records().
  records_.push_back({kind, std::move(text), request});
  if (OnShow) OnShow(records_.back());
  return records_.back();
}

bool ScriptedDialogs::AskYesNo(const std::string& question) {
  Record(DialogRecord::Kind::Question, question);
  if (answers_.empty()) {
    unexpected_.push_back("question: " + question);
    return false;
  }
  const bool yes = answers_.front();
  answers_.pop_front();
  return yes;
}

void ScriptedDialogs::Warn(const std::string& message) {
  Record(DialogRecord::Kind::Warning, message);
}

void ScriptedDialogs::Error(const std::string& message) {
  Record(DialogRecord::Kind::Error, message);
}

bool ScriptedDialogs::AnswerFile(app::FileDialogRequest& request) {
  if (files_.empty()) {
    unexpected_.push_back("file dialog: " + request.Title);
    return false;
  }
  const FileAnswer answer = files_.front();
  files_.pop_front();
  // A queued cancel is used up and leaves the request's file name and filter index unchanged.
  if (!answer.Accept) return false;
  request.FileName = answer.Path;
  request.FilterIndex = answer.FilterIndex;
  return true;
}

bool ScriptedDialogs::OpenFile(app::FileDialogRequest& request) {
  Record(DialogRecord::Kind::OpenFile, request.Title, request);
  return AnswerFile(request);
}

bool ScriptedDialogs::SaveFile(app::FileDialogRequest& request) {
  Record(DialogRecord::Kind::SaveFile, request.Title, request);
  return AnswerFile(request);
}

int ScriptedDialogs::Exec(QDialog& dialog) {
  Record(DialogRecord::Kind::Dialog, dialog.metaObject()->className());
  if (dialogs_.empty()) {
    unexpected_.push_back(std::string("dialog: ") + dialog.metaObject()->className());
    return QDialog::Rejected;
  }
  auto answer = std::move(dialogs_.front());
  dialogs_.pop_front();
  return answer(dialog);
}

}  // namespace sky::test
