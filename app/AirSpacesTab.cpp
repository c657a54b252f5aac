#include "app/AirSpacesTab.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSize>
#include <QTableView>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/DialogService.h"
#include "app/GridViewSync.h"
#include "app/SharedState.h"
#include "app/ShownText.h"
#include "app/StringGridModel.h"
#include "app/WindowServices.h"
#include "data/AirspaceClasses.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "data/MemoryMap.h"
#include "data/UpperHex.h"
#include "formats/AirspaceFile.h"
#include "formats/AirspaceGrid.h"
#include "formats/AirspaceImage.h"
#include "formats/AirspaceKml.h"
#include "formats/AirspaceUpload.h"
#include "formats/OpenAirReader.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "ui_AirSpacesTab.h"

namespace sky::app {

namespace {

// A file larger than this is no airspace file: it is refused before it is
// read (national OpenAir files take a few megabytes).
constexpr std::uintmax_t kMaxAirspaceFileSize = 256u * 1024u * 1024u;

const char* const kDeleteQuestion = "Do you want delete selected air space?";

// The file dialogs' filters, in filter-index order.
const std::vector<FileFilter> kOpenFilters = {
    {"Kestrix AirSpaces file", "*.kxs"},
    {"OpenAir", "*.txt"},
};
const std::vector<FileFilter> kSaveFilters = {
    {"Kestrix AirSpaces file", "*.kxs"},
    {"Google earth kml file", "*.kml"},
};
constexpr int kOwnFileFilter = 1;
constexpr int kOpenAirFilter = 2;
constexpr int kKmlFilter = 2;

// Passes every question and message on, and keeps the last warning: the
// readers tell why a file was refused only through it.
class RecordingPrompter : public Prompter {
 public:
  explicit RecordingPrompter(Prompter& to) : to_(to) {}
  bool AskYesNo(const std::string& question) override { return to_.AskYesNo(question); }
  void Warn(const std::string& message) override {
    last_ = message;
    to_.Warn(message);
  }
  void Error(const std::string& message) override {
    last_ = message;
    to_.Error(message);
  }
  // The last message on one line (its line breaks as blanks).
  std::string LastMessage() const {
    std::string line;
    for (const char c : last_) {
      const bool isBreak = c == '\r' || c == '\n';
      if (isBreak && (line.empty() || line.back() == ' ')) continue;
      line += isBreak ? ' ' : c;
    }
    return line;
  }

 private:
  Prompter& to_;
  std::string last_;
};

// Shows the Abort control while it lives.
class AbortControlShown {
 public:
  explicit AbortControlShown(WindowServices& window) : window_(window) {
    window_.SetAbortVisible(true);
  }
  ~AbortControlShown() { window_.SetAbortVisible(false); }
  AbortControlShown(const AbortControlShown&) = delete;
  AbortControlShown& operator=(const AbortControlShown&) = delete;

 private:
  WindowServices& window_;
};

}  // namespace

AirSpacesTab::AirSpacesTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::AirSpacesTab>()) {
  ui_->setupUi(this);
  // A replaced grid shows no row selected until one is chosen.
  view_ = std::make_unique<GridViewSync>(grid_, *ui_->gras, GridViewSync::SelectionKind::kRowRange,
                                         GridViewSync::AfterReset::kNoSelection);

  // The fifteen classes in two columns, all checked at start.
  QListWidget* filter = ui_->ChkASFilter;
  filter->setFlow(QListView::TopToBottom);
  filter->setWrapping(true);
  filter->setResizeMode(QListView::Adjust);
  filter->setGridSize(QSize(104, 17));
  filter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const std::string_view name : AirspaceFilterClasses) {
    auto* item = new QListWidgetItem(ShownText(std::string(name)), filter);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Checked);
  }
  connect(filter, &QListWidget::itemChanged, this,
          [this](QListWidgetItem*) { RunGuarded([this] { ChkASFilterClickCheck(); }); });

  Bind(ui_->pnasload, &AirSpacesTab::pnasloadClick);
  Bind(ui_->pnassave, &AirSpacesTab::pnassaveClick);
  Bind(ui_->pnasupload, &AirSpacesTab::pnasuploadClick);
  Bind(ui_->pnasdelete, &AirSpacesTab::pnasdeleteClick);
  Bind(ui_->pnasclear, &AirSpacesTab::pnasclearClick);
}

AirSpacesTab::~AirSpacesTab() = default;

QTableView* AirSpacesTab::GridView() const { return ui_->gras; }
QListWidget* AirSpacesTab::ClassFilter() const { return ui_->ChkASFilter; }
std::string AirSpacesTab::TotalText() const { return TextBytes(ui_->lbtotas->text()); }

std::vector<std::string> AirSpacesTab::HiddenClasses() const {
  std::vector<std::string> hidden;
  for (int i = 0; i < ui_->ChkASFilter->count(); ++i) {
    const QListWidgetItem* item = ui_->ChkASFilter->item(i);
    if (item->checkState() != Qt::Checked) hidden.push_back(TextBytes(item->text()));
  }
  return hidden;
}

void AirSpacesTab::OnFormShow() {
  InitAirspaceGrid(grid_);
  SizeColumns();
}

void AirSpacesTab::OnSelected() {
  if (grid_.RowCount() > 1) UpdateFilterEnabled();
}

void AirSpacesTab::SetControlsEnabled(bool enabled) {
  for (QPushButton* button :
       {ui_->pnasload, ui_->pnassave, ui_->pnasupload, ui_->pnasdelete, ui_->pnasclear})
    button->setEnabled(enabled);
  ui_->gras->setEnabled(enabled);
  if (enabled)
    UpdateFilterEnabled();
  else
    ui_->ChkASFilter->setEnabled(false);
}

// ---- The grid, its total and the class filter --------------------------------

void AirSpacesTab::ShowTotal(const std::string& prefix) {
  if (prefix.empty()) {
    ui_->lbtotas->clear();
    return;
  }
  ui_->lbtotas->setText(ShownText(prefix + std::to_string(std::max(grid_.RowCount() - 1, 0))));
}

void AirSpacesTab::UpdateFilterEnabled() {
  ui_->ChkASFilter->setEnabled(grid_.RowCount() > 1 && !grid_.Cell(ascol::kIndex, 1).empty());
}

void AirSpacesTab::SizeColumns() { ui_->gras->resizeColumnsToContents(); }

int AirSpacesTab::SelectedRow() const {
  const QItemSelectionModel* selection = ui_->gras->selectionModel();
  int top = -1;
  for (const QModelIndex& index : selection->selectedRows()) {
    const int row = StringGridModel::gridRow(index);
    top = top < 0 ? row : std::min(top, row);
  }
  if (top < 0 && selection->currentIndex().isValid())
    top = StringGridModel::gridRow(selection->currentIndex());
  return top;
}

void AirSpacesTab::SelectRow(int row) { view_->SelectRow(row); }

void AirSpacesTab::ChkASFilterClickCheck() {
  FilterAirspaceGrid(grid_, State().AirSpaceList, HiddenClasses());
  SizeColumns();
  ShowTotal("AirSpaces.:");
  SelectRow(1);
}

bool AirSpacesTab::BuildSelection() {
  try {
    State().AirSpaceSelection = BuildAirspaceSelection(grid_, State().AirSpaceList);
    return true;
  } catch (const std::exception& e) {
    Dialogs().Warn(e.what());
    return false;
  }
}

// ---- Files --------------------------------------------------------------------

void AirSpacesTab::pnasloadClick() {
  if (!Window().CheckDiscardChanges("airspaces")) return;
  FileDialogRequest request;
  request.Title = "Open AirSpace file";
  request.Folder = State().Folders.AirSpacesDir;
  request.Filters = kOpenFilters;
  request.FilterIndex = kOwnFileFilter;
  request.DefaultSuffix = ".kxs";
  request.OverwritePrompt = false;
  if (!ChooseFileToLoad(request, "Loading AirSpaces file: ")) return;
  const std::string path = request.FileName;

  // Both readers read the whole file aside and replace the list, the grid
  // and (for OpenAir) the saved flag only when all of it reads.
  RecordingPrompter prompter(Dialogs());
  bool loaded = false;
  try {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxAirspaceFileSize)
      throw FileError("The file " + path + " is too large to be an airspace file.");
    SharedState& s = State();
    if (request.FilterIndex == kOpenAirFilter) {
      loaded = LoadOpenAirAirspaces(path, s.AirSpaceList, grid_, prompter);
      if (loaded) s.Saved(DataKind::AirSpaces) = false;
    } else {
      loaded = LoadAirspaceFile(path, s.AirSpaceList, grid_, prompter);
    }
  } catch (const std::exception& e) {
    prompter.Error(e.what());
  }
  if (!loaded) {
    Window().Log("Not loaded: " + prompter.LastMessage());
    Window().Log("The airspaces shown are unchanged.");
    return;
  }
  // The class filter's checks are not applied to the new rows: every
  // airspace is shown until a check changes.
  SizeColumns();
  ShowTotal("AirSpaces.:");
  Window().Log("Loaded.");
  if (grid_.RowCount() > 1) UpdateFilterEnabled();
  SelectRow(1);
}

void AirSpacesTab::pnassaveClick() {
  SharedState& s = State();
  if (s.AirSpaceList.empty()) {
    Dialogs().Warn(std::string(kEmptySelectionMessage));
    return;
  }
  // What the grid shows is what is written: nothing shown, nothing written.
  if (!BuildSelection()) return;
  if (s.AirSpaceSelection.empty()) {
    Dialogs().Warn(std::string(kEmptySelectionMessage));
    return;
  }
  FileDialogRequest request;
  request.Title = "Save AirSpaces file as";
  request.Folder = s.Folders.AirSpacesDir;
  request.FileName = Window().DefaultFileName("AS");
  request.Filters = kSaveFilters;
  request.FilterIndex = kOwnFileFilter;
  request.DefaultSuffix = ".kxs";
  request.OverwritePrompt = true;
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving AirSpaces file: " + path + "...");
  try {
    if (request.FilterIndex == kKmlFilter)
      SaveKmlAirspaces(path, s.AirSpaceList, s.AirSpaceSelection);
    else
      SaveAirspaceFile(path, s.AirSpaceList, s.AirSpaceSelection);
  } catch (const std::exception& e) {
    ReportNotSaved(e.what());
    return;
  }
  // A KML export cannot be read back: the airspaces are not saved by it.
  if (request.FilterIndex != kKmlFilter) s.Saved(DataKind::AirSpaces) = true;
  Window().Log("Saved.");
}

// ---- Editing ------------------------------------------------------------------

void AirSpacesTab::pnasdeleteClick() {
  const int row = SelectedRow();
  if (grid_.RowCount() > 1 && row >= 1 && row < grid_.RowCount() &&
      !grid_.Cell(ascol::kType, row).empty() && Dialogs().AskYesNo(kDeleteQuestion)) {
    // Not renumbered: the other rows keep their airspaces' indices. The
    // airspace stays in the list; a change of the class filter shows it again.
    DeleteGridRow(grid_, row, false);
    State().Saved(DataKind::AirSpaces) = false;
    SelectRow(row);
  }
  if (grid_.RowCount() <= 1) {
    InitAirspaceGrid(grid_);
    SizeColumns();
  }
  if (!grid_.Cell(ascol::kIndex, 1).empty()) {
    ui_->ChkASFilter->setEnabled(true);
    ShowTotal("AirSpaces: ");
  } else {
    ui_->ChkASFilter->setEnabled(false);
    ShowTotal("");
  }
}

void AirSpacesTab::pnasclearClick() {
  if (!Window().CheckDiscardChanges("airspaces")) return;
  State().AirSpaceList.clear();
  InitAirspaceGrid(grid_);
  SizeColumns();
  ShowTotal("");
  {
    // Checked again without running the filter once per item.
    const QSignalBlocker quiet(ui_->ChkASFilter);
    for (int i = 0; i < ui_->ChkASFilter->count(); ++i)
      ui_->ChkASFilter->item(i)->setCheckState(Qt::Checked);
  }
  ui_->ChkASFilter->viewport()->update();
  ui_->ChkASFilter->setEnabled(false);
}

// ---- Upload -------------------------------------------------------------------

int AirSpacesTab::EraseAirspacePages() {
  const AbortControlShown abort(Window());
  int result = kResultOk;
  for (int block = 0; block < AirspaceBlockCount && result == kResultOk; ++block) {
    Window().ProcessEvents();
    result =
        WriteMemory(Link().Port(), FlashMemory, static_cast<std::uint16_t>(AirspacePage(block)),
                    EraseOffset, std::string(EraseHex), Link().EventPump());
  }
  return result;
}

int AirSpacesTab::WriteAirspaceBlocks(const std::string& image) {
  const AbortControlShown abort(Window());
  const std::vector<std::string_view> blocks = AirspaceImageBlocks(image);
  int result = kResultOk;
  for (std::size_t i = 0; i < blocks.size() && result == kResultOk; ++i) {
    Window().ProcessEvents();
    result = WriteMemory(Link().Port(), FlashMemory,
                         static_cast<std::uint16_t>(AirspacePage(static_cast<int>(i))), 0,
                         UpperHex(blocks[i]), Link().EventPump());
  }
  return result;
}

void AirSpacesTab::pnasuploadClick() {
  SharedState& s = State();
  if (s.AirSpaceList.empty()) {
    Dialogs().Warn(std::string(kEmptySelectionMessage));
    return;
  }
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Air spaces check...");
  transfer.Run([&] {
    // Every refusal comes before the port is opened.
    if (!BuildSelection()) return;
    const std::string_view refusal = CheckAirspaceUpload(s.AirSpaceList, s.AirSpaceSelection);
    if (!refusal.empty()) {
      Dialogs().Warn(std::string(refusal));
      return;
    }
    Window().Log("Air spaces uploading...");
    const std::string image = EncodeAirspaceImage(s.AirSpaceList, s.AirSpaceSelection);
    const std::string_view tooBig = CheckAirspaceImageSize(image.size());
    if (!tooBig.empty()) {
      Dialogs().Warn(std::string(tooBig));
      return;
    }

    // Erase phase. Writing goes on only on pages that were all erased: a
    // failed connection, an abort or an error ends the upload here.
    Link().TransferDirection = 'E';
    if (!transfer.Connect()) return;
    Window().Log("Erasing...");
    if (!transfer.Succeeded(EraseAirspacePages())) return;
    Window().Log("Air spaces memory erase finished.");
    transfer.End();

    // Write phase: block i to page 256 + i. No restart follows.
    Link().TransferDirection = 'W';
    if (!transfer.Connect()) return;
    Window().Log("Writing...");
    if (transfer.Succeeded(WriteAirspaceBlocks(image))) Window().Log("Air spaces upload finished.");
  });
}

}  // namespace sky::app
