#include "app/FlightListDialog.h"

#include <QListWidget>

#include "app/DialogService.h"
#include "app/ShownText.h"
#include "ui_FlightListDialog.h"

namespace sky::app {

namespace {

// The item a line carries, kept in the line's user role.
constexpr int kItemRole = Qt::UserRole;

QVariant PackItem(const TFlightListItem& item) {
  // Packed in field order; UnpackItem reads the fields back in the same order.
  return QVariantList{item.StartBlock, item.StartOffset, item.EndBlock, item.EndOffset};
}

TFlightListItem UnpackItem(const QVariant& v) {
  const QVariantList l = v.toList();
  TFlightListItem item;
  // Data of any other shape gives a default-constructed item; the values are read as unsigned and
  // narrowed to 8 and 16 bits.
  if (l.size() != 4) return item;
  item.StartBlock = static_cast<std::uint8_t>(l[0].toUInt());
  item.StartOffset = static_cast<std::uint16_t>(l[1].toUInt());
  item.EndBlock = static_cast<std::uint8_t>(l[2].toUInt());
  item.EndOffset = static_cast<std::uint16_t>(l[3].toUInt());
  return item;
}

}  // namespace

TSFList::TSFList(Prompter& prompter, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SFList>()), prompter_(prompter) {
  ui_->setupUi(this);
  // A fixed-size tool window without title-bar buttons: only its buttons close it.
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(size());
  setModal(true);
  connect(ui_->LBFlights, &QListWidget::itemClicked, this, [this] { LBFlightsClick(); });
  connect(ui_->LBFlights, &QListWidget::itemDoubleClicked, this, [this] { LBFlightsDblClick(); });
  connect(ui_->pnCancel, &QPushButton::clicked, this, [this] { pnCancelClick(); });
  connect(ui_->pnDownload, &QPushButton::clicked, this, [this] { pnDownloadClick(); });
}

TSFList::~TSFList() = default;

QListWidget* TSFList::LBFlights() const { return ui_->LBFlights; }

void TSFList::ClearFlights() {
  ui_->LBFlights->clear();
  SelectedFlight.reset();
}

void TSFList::AddFlight(const std::string& text, const TFlightListItem& item) {
  auto* line = new QListWidgetItem(ShownText(text));
  line->setData(kItemRole, PackItem(item));
  ui_->LBFlights->addItem(line);
}

int TSFList::FlightCount() const { return ui_->LBFlights->count(); }

std::string TSFList::FlightText(int row) const {
  const QListWidgetItem* line = ui_->LBFlights->item(row);
  // A row out of range gives an empty string.
  return line == nullptr ? std::string() : line->text().toUtf8().toStdString();
}

int TSFList::ShowModal(DialogService& dialogs) {
  FormShow();
  return dialogs.Exec(*this);
}

void TSFList::FormShow() {
  DownloadChosen = 0;
  if (ui_->LBFlights->count() == 0) {
    ui_->pnDownload->setEnabled(false);
    return;
  }
  ui_->pnDownload->setEnabled(true);
  ui_->LBFlights->setCurrentRow(0);
  LBFlightsClick();
}

void TSFList::LBFlightsClick() {
  const QListWidgetItem* line = ui_->LBFlights->currentItem();
  // A current line that is not selected leaves the earlier choice in place.
  if (line == nullptr || !line->isSelected()) return;
  SelectedFlight = UnpackItem(line->data(kItemRole));
}

void TSFList::LBFlightsDblClick() {
  LBFlightsClick();
  // A double click takes the line and then downloads in a single step.
  pnDownloadClick();
}

void TSFList::pnCancelClick() {
  DownloadChosen = 0;
  SelectedFlight.reset();
  // Calls the base reject directly, because this class's reject override calls pnCancelClick.
  QDialog::reject();
}

// Routing reject through pnCancelClick makes Escape and the close button clear the choice as well.
void TSFList::reject() { pnCancelClick(); }

void TSFList::pnDownloadClick() {
  // With an empty list, Download does nothing and shows no warning.
  if (ui_->LBFlights->count() == 0) return;
  if (!SelectedFlight) {
    prompter_.Warn("You must choose at least one flight.");
    return;
  }
  DownloadChosen = 1;
  accept();
}

}  // namespace sky::app
