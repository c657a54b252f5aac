/*
 * Implements the slot choice dialogs. Each subclass only gives the combo's object name, the slot
 * names and the dialog's object name. Choose fills the caption and description, resets the OK
 * flag, sizes and centres the dialog and runs it modally through the dialog service. OK writes the
 * combo index into the caller's field, and Cancel, Escape or the close button write -1. The field
 * is a reference held for the dialog's life, so the choice is visible to anyone reading that
 * field.
 */
#include "app/SlotDialog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/DialogService.h"
#include "app/ShownText.h"
#include "ui_SlotDialog.h"

namespace sky::app {
namespace {

// Index 0 is "Route 1", so a result of 0 means the first route slot.
QStringList RouteSlotNames() {
  QStringList names;
  for (int i = 1; i <= 12; ++i) names << QStringLiteral("Route %1").arg(i);
  return names;
}

}  // namespace

SlotDialog::SlotDialog(const QString& comboName, const QStringList& slotNames, std::int16_t& result,
                       QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SlotDialog>()), result_(result) {
  ui_->setupUi(this);
  // A tool window without title-bar buttons: only its buttons close it.
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  // One layout serves every dialog, so the combo is renamed per kind and can be told apart by
  // name.
  ui_->cbSlot->setObjectName(comboName);
  ui_->cbSlot->addItems(slotNames);
  connect(ui_->pnCancel, &QPushButton::clicked, this, [this] { pnCancelClick(); });
  connect(ui_->pnOK, &QPushButton::clicked, this, [this] { pnOKClick(); });
}

SlotDialog::~SlotDialog() = default;

QComboBox* SlotDialog::Combo() const { return ui_->cbSlot; }

QLabel* SlotDialog::Description() const { return ui_->lbDescription; }

int SlotDialog::Choose(DialogService& dialogs, const SlotPrompt& prompt) {
  return Choose(dialogs, prompt.Caption, prompt.Description);
}

int SlotDialog::Choose(DialogService& dialogs, const std::string& caption,
                       const std::string& description) {
  setWindowTitle(ShownText(caption));
  ui_->lbDescription->setText(ShownText(description));
  // The combo has no visible label of its own, so the description also names it for accessibility
  // tools.
  ui_->cbSlot->setAccessibleName(ShownText(description));
  FormShow();
  // Reset on each call so that an OK from an earlier use of the same dialog does not count now.
  okClicked_ = false;
  // Sized before centring, so that rect() reflects the new description's length. Without a primary
  // screen the dialog keeps its position.
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  dialogs.Exec(*this);
  // Whatever closed the dialog, only its OK button chooses a slot.
  if (!okClicked_) result_ = -1;
  return result_;
}

void SlotDialog::FormShow() { ui_->cbSlot->setCurrentIndex(0); }

void SlotDialog::pnOKClick() {
  okClicked_ = true;
  // currentIndex is -1 when the combo is empty, so OK then also yields -1.
  result_ = static_cast<std::int16_t>(ui_->cbSlot->currentIndex());
  accept();
}

void SlotDialog::pnCancelClick() {
  result_ = -1;
  // Calls the base class's reject, not the override: the override calls this method, so calling it
  // here would recurse without end.
  QDialog::reject();
}

void SlotDialog::reject() { pnCancelClick(); }

Tsrteupdown::Tsrteupdown(std::int16_t& routeSlot, QWidget* parent)
    : SlotDialog(QStringLiteral("cbRoute"), RouteSlotNames(), routeSlot, parent) {
  setObjectName(QStringLiteral("srteupdown"));
}

Tsauupdown::Tsauupdown(std::int16_t& audioSlot, QWidget* parent)
    : SlotDialog(QStringLiteral("cbAudio"), {QStringLiteral("User 1"), QStringLiteral("User 2")},
                 audioSlot, parent) {
  setObjectName(QStringLiteral("sauupdown"));
}

Tshlupdown::Tshlupdown(std::int16_t& helpSlot, QWidget* parent)
    : SlotDialog(QStringLiteral("cbHelp"),
                 {QStringLiteral("USR - User help"), QStringLiteral("UK - English help"),
                  QStringLiteral("ITA - Italian help"), QStringLiteral("ESP - Spanish help"),
                  QStringLiteral("DEU - German help"), QStringLiteral("FRA - French help"),
                  QStringLiteral("CZE - Czech help"), QStringLiteral("HUN - Hungarian help"),
                  QStringLiteral("PLN - Polland help"), QStringLiteral("GRK - Greek help"),
                  QStringLiteral("TRK - Turkish help"), QStringLiteral("LN1"),
                  QStringLiteral("LN2"), QStringLiteral("LN3")},
                 helpSlot, parent) {
  setObjectName(QStringLiteral("shlupdown"));
}

}  // namespace sky::app
