/*
 * Runs the Waypoints tab. grid_ holds the list, with row 0 as the title row and the waypoints from
 * row 1, and GridViewSync mirrors it in the table view. Loading, editing through the reused
 * TSWaypoints editor, deleting and extracting altitudes change grid_ and mark the waypoints
 * unsaved in SharedState. Saving to a readable format marks them saved. Downloads and uploads run
 * inside a TransferScope made by BeginTransfer; the tab's controls are disabled after it is made
 * and restored when it ends. Load, Empty and Download first ask CheckDiscardChanges.
 */
#include "app/WaypointsTab.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/CompIdDialog.h"
#include "app/DialogService.h"
#include "app/GridViewSync.h"
#include "app/SharedState.h"
#include "app/ShownText.h"
#include "app/WaypointDialog.h"
#include "app/WindowServices.h"
#include "data/CompetitionIds.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "data/WaypointGrid.h"
#include "data/WaypointPageImages.h"
#include "data/WaypointRow.h"
#include "formats/CompeGpsWpt.h"
#include "formats/GpsDumpWpt.h"
#include "formats/WaypointAltitudeFromNames.h"
#include "formats/WaypointFile.h"
#include "formats/WaypointKml.h"
#include "formats/WptFormat.h"
#include "protocol/DeviceLink.h"
#include "ui_WaypointsTab.h"

namespace sky::app {

namespace {

// The window caption is this name, a blank and the waypoint file's name.
constexpr const char* kApplicationName = "SkyBench";

// A list file larger than this is no waypoint list: it is refused before it
// is read (a full list of 186 waypoints takes a few kilobytes).
constexpr std::uintmax_t kMaxListFileSize = 16u * 1024u * 1024u;

const char* const kDeleteQuestion = "Do you want delete selected waypoint?";

// The file dialogs' filters, in filter-index order.
const std::vector<FileFilter> kOpenFilters = {
    {"Kestrix waypoints file", "*.kxt"},
    {"CompeGPS or GPSDump waypoints file", "*.wpt"},
};
const std::vector<FileFilter> kSaveFilters = {
    {"Kestrix waypoints file", "*.kxt"},
    {"CompeGPS waypoints file", "*.wpt"},
    {"GPSDump waypoints file", "*.wpt"},
    {"Google Earth kml file", "*.kml"},
};

// Makes `to` a copy of `from`, cells, titles and size, in one update.
void ReplaceGrid(StringGrid& to, const StringGrid& from) {
  GridUpdate update(to);
  to.SetRowCount(0);
  to.SetColCount(from.ColCount());
  to.SetRowCount(from.RowCount());
  // Row 0 is copied with the rest, so the titles come across together with the waypoints.
  for (int r = 0; r < from.RowCount(); ++r)
    for (int c = 0; c < from.ColCount(); ++c) to.SetCell(c, r, from.Cell(c, r));
}

}  // namespace

WaypointsTab::WaypointsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::WaypointsTab>()) {
  ui_->setupUi(this);
  // view_ keeps grid_ and the table view in step; it exists before anything selects a row.
  view_ = std::make_unique<GridViewSync>(grid_, *ui_->grwp);
  // Both dialogs are made once and reused for every edit. Because LoadWaypoint keeps the radius
  // and near distance, the editor carries them from one edit to the next.
  editor_ = std::make_unique<TSWaypoints>(Dialogs(), this);
  compId_ = std::make_unique<TSCompID>(Dialogs(), this);

  Bind(ui_->pnWpLoad, &WaypointsTab::pnWpLoadClick);
  Bind(ui_->pnWpSave, &WaypointsTab::pnWpSaveClick);
  Bind(ui_->pnWpCompUpload, &WaypointsTab::pnWpCompUploadClick);
  Bind(ui_->pnWPUserUpload, &WaypointsTab::pnWPUserUploadClick);
  Bind(ui_->pnWpCompDownload, &WaypointsTab::pnWpCompDownloadClick);
  Bind(ui_->pnWpUserDownload, &WaypointsTab::pnWpUserDownloadClick);
  Bind(ui_->pnWpEdit, &WaypointsTab::grwpClick);
  Bind(ui_->pnWpDelete, &WaypointsTab::pnWpDeleteClick);
  Bind(ui_->pnWpSort, &WaypointsTab::pnWpSortClick);
  Bind(ui_->pnWpEmpty, &WaypointsTab::pnWpEmptyClick);
  Bind(ui_->pnWpExtractAlt, &WaypointsTab::pnWpExtractAltClick);
  Bind(ui_->pnWpAddToRte, &WaypointsTab::pnWpAddToRteClick);

  // A double click on any cell opens the editor for the selected row, just as the Edit / Append
  // button does.
  connect(ui_->grwp, &QTableView::doubleClicked, this,
          [this](const QModelIndex&) { RunGuarded([this] { grwpClick(); }); });
}

WaypointsTab::~WaypointsTab() = default;

QTableView* WaypointsTab::GridView() const { return ui_->grwp; }

std::string WaypointsTab::TotalText() const { return TextBytes(ui_->lbtotalwp->text()); }

void WaypointsTab::OnFormShow() {
  // The titles are set up each time the form is shown, and then row 1, the first waypoint row, is
  // selected.
  InitWaypointGrid(grid_);
  SelectRow(1);
  SizeColumns();
}

void WaypointsTab::SetControlsEnabled(bool enabled) {
  for (QPushButton* button :
       {ui_->pnWpLoad, ui_->pnWpSave, ui_->pnWpCompUpload, ui_->pnWPUserUpload,
        ui_->pnWpCompDownload, ui_->pnWpUserDownload, ui_->pnWpEdit, ui_->pnWpDelete, ui_->pnWpSort,
        ui_->pnWpEmpty, ui_->pnWpExtractAlt, ui_->pnWpAddToRte})
    button->setEnabled(enabled);
  // The grid is disabled as well as the buttons, so a double click cannot open the editor during a
  // transfer.
  ui_->grwp->setEnabled(enabled);
}

// ---- The grid and its view --------------------------------------------------

void WaypointsTab::ShowTotal() {
  // The title row is not counted. A grid with rows 0..5 shows "Waypoints: 5", and a grid with no
  // rows shows 0, not -1.
  ui_->lbtotalwp->setText(
      ShownText("Waypoints: " + std::to_string(std::max(grid_.RowCount() - 1, 0))));
}

void WaypointsTab::SizeColumns() { ui_->grwp->resizeColumnsToContents(); }

void WaypointsTab::SetFileName(const std::string& name) {
  State().WaypointFileName = name;
  window()->setWindowTitle(ShownText(std::string(kApplicationName) + " " + name));
}

void WaypointsTab::SelectRow(int row) { view_->SelectRow(row); }

// ---- Files ------------------------------------------------------------------

bool WaypointsTab::ReadListFile(const std::string& path, std::string& bytes) {
  try {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // When the size can be queried, it is checked before reading. A failed query falls through to
    // the read, and the length read is checked again, so a file whose size was unknown or that
    // grew is still refused.
    if (!ec && size > kMaxListFileSize)
      throw FileError("The file " + path + " is too large to be a waypoint file.");
    bytes = ReadWholeFile(path);
    if (bytes.size() > kMaxListFileSize)
      throw FileError("The file " + path + " is too large to be a waypoint file.");
    return true;
  } catch (const std::exception& e) {
    // Any failure, whether too large or unreadable, ends in a single refusal and false; the caller
    // then leaves the list as it was.
    ReportRefusal(e.what());
    return false;
  }
}

void WaypointsTab::pnWpLoadClick() {
  if (!Window().CheckDiscardChanges("waypoints")) return;
  FileDialogRequest request;
  request.Title = "Open waypoint file";
  request.Folder = State().Folders.WaypointsDir;
  request.Filters = kOpenFilters;
  // Filter indexes count from 1 in kOpenFilters order, so 1 is .kxt and 2 is .wpt.
  request.FilterIndex = 1;
  request.DefaultSuffix = ".kxt";
  request.OverwritePrompt = false;
  if (!ChooseFileToLoad(request, "Loading waypoint file: ")) return;
  const std::string path = request.FileName;

  std::string bytes;
  if (!ReadListFile(path, bytes)) return;
  // Every reader refuses a file before it touches the list.
  try {
    // The .wpt filter covers two formats, which are told apart by the file's contents. An
    // unrecognised .wpt is logged and the list is left alone.
    if (request.FilterIndex == 2) {
      const WptFormat format = DetectWptFormat(bytes);
      if (format == WptFormat::kUnknown) {
        Window().Log(kWptFormatRefused);
        return;
      }
      if (format == WptFormat::kCompeGps)
        ReadCompeGpsWpt(bytes, grid_, Dialogs());
      else
        ReadGpsDumpWpt(bytes, grid_, Dialogs());
      SetFileName(path);
      ShowTotal();
      Window().Log(format == WptFormat::kCompeGps ? "Loaded from CompeGPS format."
                                                  : "Loaded from GPSDump format.");
      // A .wpt load always marks the list unsaved, while a .kxt load does so only when it appended
      // to the list.
      State().Saved(DataKind::Waypoints) = false;
    } else {
      const WaypointImportResult result = ReadWaypointFile(bytes, grid_, Dialogs());
      SetFileName(path);
      ShowTotal();
      Window().Log("Loaded from Kestrix format.");
      // Added to the list shown: the list is no longer the file's.
      if (result.appended) State().Saved(DataKind::Waypoints) = false;
    }
  } catch (const std::exception& e) {
    ReportRefusal(e.what());
    return;
  }
  // This is reached only after a successful read; a refusal returns before the selection moves.
  SelectRow(1);
  SizeColumns();
}

void WaypointsTab::pnWpSaveClick() {
  // An empty list is never written. HasWaypoints decides what counts as empty.
  if (!HasWaypoints(grid_)) {
    Dialogs().Warn(kEmptyWaypointListMessage);
    return;
  }
  FileDialogRequest request;
  request.Title = "Save waypoint file as";
  request.Folder = State().Folders.WaypointsDir;
  request.FileName = Window().DefaultFileName("WP");
  request.Filters = kSaveFilters;
  request.FilterIndex = 1;
  request.DefaultSuffix = ".kxt";
  request.OverwritePrompt = true;
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving waypoint file: " + path + "...");
  try {
    // Indexes follow kSaveFilters: 1 .kxt, 2 CompeGPS .wpt, 3 GPSDump .wpt, 4 KML. Both .wpt
    // filters share a suffix, so only the index tells them apart.
    switch (request.FilterIndex) {
      case 1:
        SaveWaypointFile(grid_, path);
        break;
      case 2:
        SaveCompeGpsWpt(grid_, path);
        break;
      case 3:
        SaveGpsDumpWpt(grid_, path);
        break;
      case 4:
        SaveKmlWpt(grid_, path);
        break;
      default:
        // Thrown inside the try, so it reaches ReportNotSaved in the same way a writer's failure
        // does.
        throw FileError("Unknown file type.");
    }
  } catch (const std::exception& e) {
    ReportNotSaved(e.what());
    return;
  }
  // A KML export cannot be read back: the list is not saved by it.
  if (request.FilterIndex != 4) State().Saved(DataKind::Waypoints) = true;
  Window().Log("Saved.");
}

// ---- Editing ----------------------------------------------------------------

void WaypointsTab::pnWpDeleteClick() {
  // A grid with only its title row, or with none, has nothing to delete and is left as it is.
  if (grid_.RowCount() <= 1) return;
  const int row = SelectedWaypointRow(grid_);
  // Row 0 and rows with an empty name are never deleted, and the question is asked only for a
  // named waypoint.
  if (row >= 1 && !grid_.Cell(wpcol::kName, row).empty() && Dialogs().AskYesNo(kDeleteQuestion)) {
    DeleteGridRow(grid_, row, true);
    State().Saved(DataKind::Waypoints) = false;
  }
  // The total and the empty-grid clearing also run when nothing was deleted, for example after a
  // No answer.
  ShowTotal();
  // Without waypoints the grid loses its titles too; Edit / Append or a
  // load sets it up again.
  if (grid_.RowCount() <= 1) ClearGrid(grid_);
  view_->ViewSelectionFromGrid();
}

void WaypointsTab::pnWpSortClick() {
  if (grid_.RowCount() <= 1) return;
  SortGridByColumn(grid_, wpcol::kName);
  // Sorting by name moves rows, so their numbers are rewritten afterwards.
  RenumberGridRows(grid_);
  view_->ViewSelectionFromGrid();
}

void WaypointsTab::pnWpEmptyClick() {
  if (!Window().CheckDiscardChanges("waypoints")) return;
  // ClearGrid followed by InitWaypointGrid leaves a fresh grid with only its titles. The total
  // label is emptied rather than set to 0.
  ClearGrid(grid_);
  InitWaypointGrid(grid_);
  ui_->lbtotalwp->clear();
  // The editor's defaults follow the tab's current units, so the next new waypoint starts from
  // them.
  editor_->ResetWaypointFields(State().Units);
  SelectRow(1);
  SizeColumns();
}

void WaypointsTab::pnWpExtractAltClick() {
  // The list is marked unsaved only when at least one altitude was taken from a name.
  if (ExtractAltitudeFromNames(grid_, Dialogs()) > 0) State().Saved(DataKind::Waypoints) = false;
}

void WaypointsTab::grwpClick() {
  // A grid left without titles by Delete or Empty is set up again before the editor opens, so
  // there is a row to select.
  if (grid_.RowCount() <= 1) {
    InitWaypointGrid(grid_);
    SelectRow(1);
  }
  // The grid's cursor is always in a row, as the selected one.
  if (SelectedWaypointRow(grid_) < 0) SelectRow(1);
  const int row = SelectedWaypointRow(grid_);
  // A row without a name opens the editor blank, as a new waypoint. CanAppendWaypoint decides
  // whether Append is allowed at all.
  if (editor_->EditWaypoint(Dialogs(), GetWaypointRow(grid_, row), State().CoordFmt, State().Units,
                            CanAppendWaypoint(grid_)) != QDialog::Accepted)
    return;
  switch (editor_->Chosen()) {
    case TSWaypoints::Choice::Append:
      // The limit is checked again when the row is added; a negative index means the row was not
      // added.
      if (AppendWaypointRow(grid_, editor_->Result()) < 0) {
        Dialogs().Warn(kWaypointsLimitMessage);
        return;
      }
      break;
    case TSWaypoints::Choice::Update:
      // A refused update returns before the view changes and before the list is marked unsaved.
      if (!UpdateWaypointRow(grid_, row, editor_->Result())) return;
      break;
    case TSWaypoints::Choice::Cancel:
      return;
  }
  view_->ViewSelectionFromGrid();
  SizeColumns();
  ShowTotal();
  State().Saved(DataKind::Waypoints) = false;
}

void WaypointsTab::pnWpAddToRteClick() {
  // Nothing happens when no AddToRoute handler is set or the list has no waypoints.
  if (grid_.RowCount() <= 1 || !AddToRoute) return;
  const int row = SelectedWaypointRow(grid_);
  if (row < 1) return;
  const WaypointRow waypoint = GetWaypointRow(grid_, row);
  // A waypoint without both coordinates is not handed to the route.
  if (waypoint.Lat.empty() || waypoint.Lon.empty()) return;
  AddToRoute(waypoint);
}

// ---- Transfers --------------------------------------------------------------

void WaypointsTab::pnWpUserDownloadClick() { Download(WaypointList::User); }
void WaypointsTab::pnWpCompDownloadClick() { Download(WaypointList::Competition); }
void WaypointsTab::pnWPUserUploadClick() { Upload(WaypointList::User); }
void WaypointsTab::pnWpCompUploadClick() { Upload(WaypointList::Competition); }

void WaypointsTab::Download(WaypointList list) {
  if (!Window().CheckDiscardChanges("waypoints")) return;
  // The scope is made before the controls are disabled, so its restore re-enables them however the
  // handler leaves.
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log(list == WaypointList::User ? "User Waypoints downloading..."
                                          : "Competition Waypoints downloading...");
  // Download sets 'R' and Upload sets 'W' before the scope connects.
  Link().TransferDirection = 'R';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    MemoryStream first, second;
    const int result = DownloadWaypoints(Link().Port(), first, second, list, Link().EventPump());
    // Rewinding and flushing come before the result is judged, so they happen even after a failed
    // or aborted download.
    first.Rewind();
    second.Rewind();
    Link().Port().Flush();
    if (!transfer.Succeeded(result)) return;
    // Decoded aside: the list shown changes only once both pages are read.
    StringGrid decoded;
    DecodeWaypointPages(decoded, first, second);
    // An exception thrown while decoding is logged by Run and leaves grid_ as it was.
    ReplaceGrid(grid_, decoded);
    ShowTotal();
    SelectRow(1);
    SizeColumns();
    Window().Log("Waypoints download finished.");
  });
}

void WaypointsTab::Upload(WaypointList list) {
  const bool competition = list == WaypointList::Competition;
  if (!HasWaypoints(grid_)) {
    Dialogs().Warn(kEmptyWaypointListMessage);
    return;
  }
  SharedState& s = State();
  // The ids dialog is shown only when NoCompetitionIds returns false. Any result but Accepted ends
  // the upload before anything is built or opened.
  if (competition && !NoCompetitionIds(s.CompetitionId, s.CivlId) &&
      compId_->EditIds(Dialogs(), s.CompetitionId, s.CivlId) != QDialog::Accepted)
    return;
  // Every row is checked and both pages are built before the port opens: a
  // list the instrument cannot hold never reaches it.
  WaypointPageImages images = competition
                                  ? CompetitionUploadImages(grid_, s.CompetitionId, s.CivlId)
                                  : UserUploadImages(grid_);
  // The refusal's own text is shown, and the port is never opened.
  if (!images.Ok()) {
    Dialogs().Warn(images.Refusal);
    return;
  }
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log(competition ? "Competition Waypoints uploading..." : "User Waypoints uploading...");
  Link().TransferDirection = 'W';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    const int result =
        UploadWaypoints(Link().Port(), images.First, images.Second, list, Link().EventPump());
    // A failed upload is reported only through Succeeded, with no finished line. An upload never
    // changes the saved state.
    if (transfer.Succeeded(result)) Window().Log("Waypoints upload finished.");
  });
}

}  // namespace sky::app
