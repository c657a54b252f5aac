/*
 * Implements a modal dialog that edits a competition ID and a CIVL ID together. EditIds copies the
 * caller's values in, FormShow shows them padded in a centred window, and the dialog service runs
 * it. Button1Click checks both texts; a bad one is reported and focused and the dialog stays open.
 * Only on acceptance are the padded values stored, and EditIds copies them back to the caller.
 */
#include "app/CompIdDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "app/DialogService.h"
#include "app/ShownText.h"
#include "data/CompetitionIds.h"
#include "ui_CompIdDialog.h"

namespace sky::app {

namespace {}  // namespace

TSCompID::TSCompID(Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SCompID>()), prompter_(prompter) {
  ui_->setupUi(this);
  // A tool window without a close icon: OK closes it (Escape cancels the
  // upload that opened it).
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  connect(ui_->pnOK, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TSCompID::~TSCompID() = default;

void TSCompID::FormShow(const std::string& competitionId, const std::string& civlId) {
  ui_->edCompId->setText(ShownText(PadCompetitionId(competitionId)));
  ui_->edCivlId->setText(ShownText(PadCompetitionId(civlId)));
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  ui_->edCompId->setFocus();
  ui_->edCompId->selectAll();
}

void TSCompID::Button1Click() {
  const std::string comp = TextBytes(ui_->edCompId->text());
  const std::string civl = TextBytes(ui_->edCivlId->text());
  QLineEdit* wrong = nullptr;
  // The competition ID is checked first, so when both are wrong only its error is shown and focus
  // goes to its field.
  if (!IsCompetitionIdText(comp)) {
    prompter_.Error(std::string(kCompIdNotNumeric));
    wrong = ui_->edCompId;
  } else if (!IsCompetitionIdText(civl)) {
    prompter_.Error(std::string(kCivlIdNotNumeric));
    wrong = ui_->edCivlId;
  }
  if (wrong != nullptr) {
    wrong->setFocus();
    wrong->selectAll();
    return;
  }
  competitionId_ = PadCompetitionId(comp);
  civlId_ = PadCompetitionId(civl);
  accept();
}

int TSCompID::EditIds(DialogService& dialogs, std::string& competitionId, std::string& civlId) {
  competitionId_ = competitionId;
  civlId_ = civlId;
  FormShow(competitionId, civlId);
  const int result = dialogs.Exec(*this);
  // A cancelled dialog leaves the caller's strings as they were; the result is returned so the
  // caller can tell the two cases apart.
  if (result == QDialog::Accepted) {
    competitionId = competitionId_;
    civlId = civlId_;
  }
  return result;
}

}  // namespace sky::app
