#include "app/AudioTab.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <utility>

#include "app/DialogService.h"
#include "app/GridViewSync.h"
#include "app/SharedState.h"
#include "app/ShownText.h"
#include "app/WindowServices.h"
#include "data/AudioTable.h"
#include "data/AudioTableImage.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/MemoryMap.h"
#include "data/MemoryStream.h"
#include "data/UpperHex.h"
#include "formats/AudioFile.h"
#include "formats/AudioXlsImport.h"
#include "formats/AudioXlsWriter.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "protocol/ReadReply.h"
#include "ui_AudioTab.h"

namespace sky::app {

namespace {

// The narrowest a value column gets, in pixels.
constexpr int kMinColumnWidth = 90;

const char* const kEmptyAudioMessage = "The selected audio list is empty.";

// The file dialogs' filters, in filter-index order.
constexpr int kAudioFileFilter = 1;
constexpr int kExcelFilter = 2;

FileDialogRequest AudioFileDialog(const char* title, const std::string& folder) {
  FileDialogRequest request;
  request.Title = title;
  request.Folder = folder;
  request.Filters = {{"Kestrix audio file", "*.kxa"}, {"Microsoft Excel", "*.xls"}};
  request.FilterIndex = kAudioFileFilter;
  request.DefaultSuffix = ".kxa";
  return request;
}

}  // namespace

AudioTab::AudioTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::AudioTab>()) {
  ui_->setupUi(this);
  view_ =
      std::make_unique<GridViewSync>(grid_, *ui_->grau, GridViewSync::SelectionKind::kSingleRow);
  slotDialog_ = std::make_unique<Tsauupdown>(State().AudioSlot, this);

  Bind(ui_->pnAuLoad, &AudioTab::pnAuLoadClick);
  Bind(ui_->pnAuSave, &AudioTab::pnAuSaveClick);
  Bind(ui_->pnAuUpload, &AudioTab::pnAuUploadClick);
  Bind(ui_->pnAuDownload, &AudioTab::pnAuDownloadClick);
  Bind(ui_->pnAuUpdate, &AudioTab::pnAuUpdateClick);

  // A click on a row shows it in the row editor, even the row already
  // selected (its values come back after the spin edits were changed); a
  // row chosen with the keyboard is shown too.
  connect(ui_->grau, &QTableView::clicked, this,
          [this](const QModelIndex&) { RunGuarded([this] { grauClick(); }); });
  connect(view_.get(), &GridViewSync::Synced, this,
          [this] { RunGuarded([this] { grauClick(); }); });
}

AudioTab::~AudioTab() = default;

QTableView* AudioTab::GridView() const { return ui_->grau; }

void AudioTab::OnFormShow() {
  InitAudioGrid(grid_);
  SelectRow(1);
  SizeColumns();
}

void AudioTab::SetControlsEnabled(bool enabled) {
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui_->pnAuLoad, ui_->pnAuSave, ui_->pnAuUpload, ui_->pnAuDownload, ui_->pnAuUpdate,
           ui_->spHertz, ui_->spTOn, ui_->spTOff})
    control->setEnabled(enabled);
}

// ---- The grid, its view and the row editor -----------------------------------

void AudioTab::SizeColumns() {
  QTableView* view = ui_->grau;
  view->resizeColumnsToContents();
  // Columns sized to a few digits would leave the table a narrow strip.
  for (int c = 0; c < view_->Model().columnCount(); ++c)
    view->setColumnWidth(c, std::max(view->columnWidth(c), kMinColumnWidth));
}

int AudioTab::SelectedRow() const {
  const int top = grid_.SelectionTop();
  return top >= 1 && top < grid_.RowCount() ? top : -1;
}

void AudioTab::SelectRow(int row) { view_->SelectRow(row); }

void AudioTab::grauClick() {
  const int row = SelectedRow();
  if (row < 0 || grid_.Cell(aucol::kRate, row).empty()) return;
  ui_->lbValue->setText(ShownText(grid_.Cell(aucol::kRate, row)));
  const std::pair<QSpinBox*, int> editors[] = {
      {ui_->spHertz, aucol::kHertz}, {ui_->spTOn, aucol::kTOn}, {ui_->spTOff, aucol::kTOff}};
  for (const auto& [spin, col] : editors) {
    // The grid holds table values only; a value beyond the spin edit's range
    // shows as the nearest one it can take.
    try {
      spin->setValue(int(AudioGridValue(grid_, col, row)));
    } catch (const ConversionError&) {
    }
  }
}

void AudioTab::pnAuUpdateClick() {
  const int row = SelectedRow();
  if (row >= 1 && !grid_.Cell(aucol::kRate, row).empty()) {
    grid_.SetCell(aucol::kHertz, row, std::to_string(ui_->spHertz->value()));
    grid_.SetCell(aucol::kTOn, row, std::to_string(ui_->spTOn->value()));
    grid_.SetCell(aucol::kTOff, row, std::to_string(ui_->spTOff->value()));
  }
  State().Saved(DataKind::Audio) = false;
}

// ---- Files ------------------------------------------------------------------

void AudioTab::pnAuLoadClick() {
  if (!Window().CheckDiscardChanges("audio")) return;
  FileDialogRequest request = AudioFileDialog("Open audio file", State().Folders.SoundsDir);
  request.OverwritePrompt = false;
  if (!ChooseFileToLoad(request, "Loading audio file: ")) return;
  const std::string path = request.FileName;
  const int row = SelectedRow();
  // Both readers check the whole file before they touch the table.
  try {
    if (request.FilterIndex == kExcelFilter) {
      // A refused workbook has been shown as a warning naming the cell.
      if (!LoadXlsAudio(grid_, path, Dialogs())) return;
    } else {
      LoadAudioFile(grid_, path);
    }
  } catch (const std::exception& e) {
    Dialogs().Error(e.what());
    return;
  }
  SelectRow(std::max(row, 1));
  SizeColumns();
  Window().Log("Loaded.");
}

void AudioTab::pnAuSaveClick() {
  FileDialogRequest request = AudioFileDialog("Save audio file as", State().Folders.SoundsDir);
  request.FileName = Window().DefaultFileName("AU");
  request.OverwritePrompt = true;
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving audio file: " + path + "...");
  try {
    if (request.FilterIndex == kExcelFilter)
      SaveXlsAudio(grid_, path);
    else
      SaveAudioFile(grid_, path);
  } catch (const std::exception& e) {
    // Nothing was written: a previous file of that name is kept.
    ReportNotSaved(e.what());
    return;
  }
  State().Saved(DataKind::Audio) = true;
  Window().Log("Saved.");
}

// ---- Transfers --------------------------------------------------------------

bool AudioTab::TakeDownload(const std::string& reply) {
  std::string why;
  std::string bytes = ReadReplyBytes(reply, kAudioImageBytes, why);
  if (!why.empty()) {
    Window().Log("Audio download failed: " + why + ". The audio table shown is unchanged.");
    return false;
  }
  const int row = SelectedRow();
  MemoryStream image(std::move(bytes));
  DecodeAudioImage(image, grid_);
  SelectRow(std::max(row, 1));
  SizeColumns();
  return true;
}

void AudioTab::pnAuDownloadClick() {
  if (!Window().CheckDiscardChanges("audio")) return;
  if (slotDialog_->Choose(Dialogs(), kAudioDownloadPrompt) < 0) return;
  const int page = AudioPages.at(std::size_t(State().AudioSlot));
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("User audio downloading...");
  Link().TransferDirection = 'R';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    std::string reply;
    const int result =
        ReadMemory(Link().Port(), FlashMemory, page, 0, AudioReadLength, reply, Link().EventPump());
    Link().Port().Flush();
    // The table shown changes only once the whole table has come.
    if (transfer.Succeeded(result) && TakeDownload(reply)) Window().Log("Audio download finished.");
  });
}

void AudioTab::pnAuUploadClick() {
  if (grid_.RowCount() <= 1) {
    Dialogs().Warn(kEmptyAudioMessage);
    return;
  }
  // Every value is checked before the port opens: a table the instrument
  // cannot hold never reaches it.
  MemoryStream image;
  try {
    EncodeAudioImage(image, grid_);
  } catch (const std::exception& e) {
    Dialogs().Warn(e.what());
    return;
  }
  if (slotDialog_->Choose(Dialogs(), kAudioUploadPrompt) < 0) return;
  const int slot = State().AudioSlot;
  const int page = AudioPages.at(std::size_t(slot));
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Audio " + std::to_string(slot + 1) + " uploading...");
  Link().TransferDirection = 'W';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    const int result = WriteMemory(Link().Port(), FlashMemory, page, 0, UpperHex(image.Bytes()),
                                   Link().EventPump());
    if (transfer.Succeeded(result)) Window().Log("Audio upload finished.");
  });
}

}  // namespace sky::app
