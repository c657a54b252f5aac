#pragma once
// A Prompter for tests: answers Yes/No questions from a script and records
// every question, warning and error it was shown.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Prompter.h"

namespace sky::test {

class ScriptedPrompter : public Prompter {
 public:
  ScriptedPrompter() = default;
  explicit ScriptedPrompter(std::deque<bool> answers) : answers_(std::move(answers)) {}

  bool AskYesNo(const std::string& question) override {
    questions.push_back(question);
    if (answers_.empty()) throw std::logic_error("unexpected question: " + question);
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void Warn(const std::string& message) override { warnings.push_back(message); }
  void Error(const std::string& message) override { errors.push_back(message); }

  // Answers not used yet.
  std::size_t Unanswered() const { return answers_.size(); }

  std::vector<std::string> questions, warnings, errors;

 private:
  std::deque<bool> answers_;
};

}  // namespace sky::test
