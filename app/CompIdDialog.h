#pragma once
// The competition ID dialog: before a competition upload the pilot gives the
// competition ID and the CIVL ID (up to six decimal digits each, "000000"
// for none) that the upload adds to the competition list as two records.
#include <QDialog>
#include <memory>
#include <string>

#include "data/Prompter.h"

namespace Ui {
class SCompID;
}

namespace sky::app {

class DialogService;

class TSCompID : public QDialog {
  Q_OBJECT

 public:
  // `prompter` shows the refusals' error dialogs.
  explicit TSCompID(Prompter& prompter, QWidget* parent = nullptr);
  ~TSCompID() override;

  // Shows both IDs (padded to six digits, so an empty ID shows "000000"),
  // then the dialog modally through the dialog service. After OK the IDs
  // hold the texts typed, padded to six digits; after Escape they are left
  // as they were. Returns the dialog's result code.
  int EditIds(DialogService& dialogs, std::string& competitionId, std::string& civlId);

  // edCompId and edCivlId := the IDs padded on the left with "0" to six
  // characters.
  void FormShow(const std::string& competitionId, const std::string& civlId);
  // OK: each edit must hold 1 to 6 decimal digits (else an error dialog,
  // and the dialog stays open); then the padded IDs are taken and the
  // dialog closes.
  void Button1Click();

  // The IDs taken by OK, padded to six digits.
  const std::string& CompetitionId() const { return competitionId_; }
  const std::string& CivlId() const { return civlId_; }

  Ui::SCompID& Form() { return *ui_; }

 private:
  std::unique_ptr<Ui::SCompID> ui_;
  Prompter& prompter_;
  std::string competitionId_;
  std::string civlId_;
};

}  // namespace sky::app
