#include "app/RoutesTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/DialogService.h"
#include "app/GridViewSync.h"
#include "app/RoutePointDialog.h"
#include "app/SharedState.h"
#include "app/ShownText.h"
#include "app/SlotDialog.h"
#include "app/WindowServices.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "data/MemoryStream.h"
#include "data/NumberFormat.h"
#include "data/RouteGrid.h"
#include "data/RouteImage.h"
#include "data/RouteRow.h"
#include "data/WaypointGrid.h"
#include "formats/CompeGpsRte.h"
#include "formats/RouteFile.h"
#include "formats/RouteKml.h"
#include "protocol/DeviceLink.h"
#include "protocol/RoutePages.h"
#include "ui_RoutesTab.h"

namespace sky::app {

namespace {

// A route file larger than this is no route: it is refused before it is
// read (a full route of 92 points takes a few kilobytes).
constexpr std::uintmax_t kMaxRouteFileSize = 16u * 1024u * 1024u;

// The route's name is typed with at most this many characters.
constexpr qsizetype kRouteNameTyped = 6;

const char* const kDeleteQuestion = "Do you want delete selected waypoint?";

// The file dialogs' filters, in filter-index order.
const std::vector<FileFilter> kOpenFilters = {
    {"Kestrix route file", "*.kxr"},
    {"CompeGPS route file", "*.rte"},
};
const std::vector<FileFilter> kSaveFilters = {
    {"Kestrix route file", "*.kxr"},
    {"CompeGPS route file", "*.rte"},
    {"Google Earth kml file", "*.kml"},
};
constexpr int kKestrixFilter = 1;
constexpr int kCompeGpsFilter = 2;
constexpr int kKmlFilter = 3;

// The file's bytes; FileError when it cannot be read or is too large.
std::string ReadRouteBytes(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxRouteFileSize)
    throw FileError("The file " + path + " is too large to be a route file.");
  std::string bytes = ReadWholeFile(path);
  if (bytes.size() > kMaxRouteFileSize)
    throw FileError("The file " + path + " is too large to be a route file.");
  return bytes;
}

}  // namespace

RoutesTab::RoutesTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::RoutesTab>()) {
  ui_->setupUi(this);
  view_ = std::make_unique<GridViewSync>(grid_, *ui_->grrt);
  editor_ = std::make_unique<TSRoutes>(Dialogs(), this);
  slots_ = std::make_unique<Tsrteupdown>(State().RouteSlot, this);

  Bind(ui_->pnRtLoad, &RoutesTab::pnRtLoadClick);
  Bind(ui_->pnRtSave, &RoutesTab::pnRtSaveClick);
  Bind(ui_->pnRtUpload, &RoutesTab::pnRtUploadClick);
  Bind(ui_->pnRTDownload, &RoutesTab::pnRTDownloadClick);
  Bind(ui_->pnrtEdit, &RoutesTab::grrtClick);
  Bind(ui_->pnRtDelete, &RoutesTab::pnRtDeleteClick);
  Bind(ui_->pnRtEmpty, &RoutesTab::pnRtEmptyClick);
  Bind(ui_->pnRtMoveUp, &RoutesTab::pnRtMoveUpClick);
  Bind(ui_->pnRtMoveDown, &RoutesTab::pnRtMoveDownClick);
  connect(ui_->grrt, &QTableView::doubleClicked, this,
          [this](const QModelIndex&) { RunGuarded([this] { grrtClick(); }); });
  connect(ui_->edRtDes, &QLineEdit::textEdited, this, [this] { edRtDesEdited(); });
}

RoutesTab::~RoutesTab() = default;

QTableView* RoutesTab::GridView() const { return ui_->grrt; }

std::string RoutesTab::PointsText() const { return TextBytes(ui_->lbTotalRtWp->text()); }
std::string RoutesTab::LengthText() const { return TextBytes(ui_->lbtotalrtdist->text()); }

void RoutesTab::OnFormShow() {
  InitRouteGrid(grid_);
  SelectRow(1);
  SizeColumns();
}

void RoutesTab::SetControlsEnabled(bool enabled) {
  for (QPushButton* button :
       {ui_->pnRtLoad, ui_->pnRtSave, ui_->pnRtUpload, ui_->pnRTDownload, ui_->pnrtEdit,
        ui_->pnRtDelete, ui_->pnRtEmpty, ui_->pnRtMoveUp, ui_->pnRtMoveDown})
    button->setEnabled(enabled);
  ui_->edRtDes->setEnabled(enabled);
  ui_->grrt->setEnabled(enabled);
}

void RoutesTab::SelectRow(int row) { view_->SelectRow(row); }

void RoutesTab::SizeColumns() { ui_->grrt->resizeColumnsToContents(); }

// ---- The route's name and totals --------------------------------------------

void RoutesTab::SetRouteName(const std::string& name) {
  routeName_ = name;
  shownName_ = ShownText(name);
  ui_->edRtDes->setText(shownName_);
}

void RoutesTab::edRtDesEdited() {
  QLineEdit* edit = ui_->edRtDes;
  const QString text = edit->text();
  // Typing stops at 6 characters; a longer name read from a file or from the
  // instrument can still be shortened.
  if (text.size() > kRouteNameTyped && text.size() > shownName_.size()) {
    const int cursor = std::min<int>(edit->cursorPosition() - int(text.size() - shownName_.size()),
                                     int(shownName_.size()));
    edit->setText(shownName_);
    edit->setCursorPosition(std::max(cursor, 0));
    return;
  }
  shownName_ = text;
  routeName_ = TextBytes(text);
  State().Saved(DataKind::Route) = false;
}

bool RoutesTab::FirstPointNamed() const {
  return grid_.RowCount() > 1 && !grid_.Cell(rtcol::kName, 1).empty();
}

int RoutesTab::PointCount() const { return std::max(grid_.RowCount() - 1, 0); }

double RoutesTab::Length(std::string& problem) const {
  try {
    return RouteLengthKm(grid_);
  } catch (const ConversionError& e) {
    problem = e.what();
    return 0;
  }
}

namespace {

// The length in the label's form, or "?" (and the reason logged) when a
// point's position cannot be read.
template <class Format>
std::string LengthFigure(double km, const std::string& problem, WindowServices& window,
                         Format format) {
  if (problem.empty()) return format(km);
  window.Log("The route length cannot be measured: " + problem);
  return "?";
}

}  // namespace

void RoutesTab::ShowDownloadTotals() {
  std::string problem;
  const double km = Length(problem);
  if (FirstPointNamed())
    ui_->lbTotalRtWp->setText(ShownText("Wpts.:" + std::to_string(PointCount())));
  ui_->lbtotalrtdist->setText(ShownText(
      "Tot. Dist.:" +
      LengthFigure(km, problem, Window(), [](double v) { return FormatPattern("00.00", v); }) +
      " km"));
}

void RoutesTab::ShowLoadTotals() {
  std::string problem;
  const double km = Length(problem);
  if (FirstPointNamed())
    ui_->lbTotalRtWp->setText(ShownText("Waypts: " + std::to_string(PointCount())));
  ui_->lbtotalrtdist->setText(ShownText(
      "Total dist.: " +
      LengthFigure(km, problem, Window(), [](double v) { return FormatPattern("00.00", v); })));
}

void RoutesTab::ShowEditTotals(bool singlePrecision) {
  if (!FirstPointNamed()) return;
  std::string problem;
  const double km = Length(problem);
  ui_->lbTotalRtWp->setText(ShownText("Wpts.:" + std::to_string(PointCount())));
  ui_->lbtotalrtdist->setText(
      ShownText("Tot. Dist.:" +
                LengthFigure(km, problem, Window(),
                             [singlePrecision](double v) {
                               return FormatFixed(singlePrecision ? double(float(v)) : v, 2);
                             }) +
                " km"));
}

void RoutesTab::ShowMoveLength() {
  std::string problem;
  const double km = Length(problem);
  ui_->lbtotalrtdist->setText(ShownText(
      LengthFigure(km, problem, Window(), [](double v) { return FormatPattern("00.00", v); })));
}

// ---- Files ------------------------------------------------------------------

void RoutesTab::pnRtLoadClick() {
  if (!Window().CheckDiscardChanges("route")) return;
  FileDialogRequest request;
  request.Title = "Open route file";
  request.Folder = State().Folders.RoutesDir;
  request.Filters = kOpenFilters;
  request.FilterIndex = kKestrixFilter;
  request.DefaultSuffix = ".kxr";
  request.OverwritePrompt = false;
  if (!ChooseFileToLoad(request, "Loading route file: ")) return;
  const std::string path = request.FileName;
  // Both readers refuse a file before they touch the route.
  std::string name;
  bool appended = false;
  try {
    const std::string bytes = ReadRouteBytes(path);
    if (request.FilterIndex == kCompeGpsFilter) {
      const RouteImportResult result = ReadCompeGpsRte(bytes, grid_, Dialogs());
      name = result.name;
      appended = result.appended;
    } else {
      name = ReadRouteFile(bytes, grid_);
    }
  } catch (const std::exception& e) {
    ReportRefusal(e.what());
    return;
  }
  SetRouteName(name);
  ShowLoadTotals();
  // Points added to the route shown: the route is no longer the file's.
  if (appended) State().Saved(DataKind::Route) = false;
  SelectRow(1);
  SizeColumns();
  Window().Log("Loaded.");
}

void RoutesTab::pnRtSaveClick() {
  if (grid_.RowCount() <= 1) {
    Dialogs().Warn(kEmptyWaypointListMessage);
    return;
  }
  FileDialogRequest request;
  request.Title = "Save route file as";
  request.Folder = State().Folders.RoutesDir;
  request.FileName = Window().DefaultFileName("RT");
  request.Filters = kSaveFilters;
  request.FilterIndex = kKestrixFilter;
  request.DefaultSuffix = ".kxr";
  request.OverwritePrompt = true;
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving route file: " + path + "...");
  // The writers take the route's name beside the grid: no description row
  // is ever added to the route, and a failed save leaves the file as it was.
  try {
    switch (request.FilterIndex) {
      case kKestrixFilter:
        SaveRouteFile(grid_, routeName_, path);
        break;
      case kCompeGpsFilter:
        SaveCompeGpsRte(grid_, routeName_, path);
        break;
      case kKmlFilter:
        SaveKmlRoute(grid_, path);
        break;
      default:
        throw FileError("Unknown file type.");
    }
  } catch (const std::exception& e) {
    ReportNotSaved(e.what());
    return;
  }
  // A KML export cannot be read back: the route is not saved by it.
  if (request.FilterIndex != kKmlFilter) State().Saved(DataKind::Route) = true;
  Window().Log("Saved.");
}

// ---- Editing ----------------------------------------------------------------

void RoutesTab::Changed() {
  view_->ViewSelectionFromGrid();
  SizeColumns();
  State().Saved(DataKind::Route) = false;
}

void RoutesTab::pnRtDeleteClick() {
  if (grid_.RowCount() <= 1) return;
  const int row = SelectedWaypointRow(grid_);
  if (row >= 1 && !grid_.Cell(rtcol::kName, row).empty()) {
    if (!Dialogs().AskYesNo(kDeleteQuestion)) return;
    DeleteGridRow(grid_, row, true);
    State().Saved(DataKind::Route) = false;
  }
  SizeColumns();
  // Without points the grid loses its titles too; the next edit, load or
  // download sets it up again. The labels keep their texts.
  if (grid_.RowCount() <= 1)
    ClearRouteGrid(grid_);
  else
    ShowEditTotals(true);
  view_->ViewSelectionFromGrid();
}

void RoutesTab::Move(int step) {
  if (grid_.RowCount() <= 1) return;
  const int row = SelectedWaypointRow(grid_);
  const int to = row + step;
  if (row < 1 || to < 1 || to >= grid_.RowCount()) return;
  if (!SwapRouteRows(grid_, row, to)) return;
  Changed();
  ShowMoveLength();
}

void RoutesTab::pnRtMoveUpClick() { Move(-1); }
void RoutesTab::pnRtMoveDownClick() { Move(+1); }

void RoutesTab::pnRtEmptyClick() {
  if (!Window().CheckDiscardChanges("route")) return;
  ClearRouteGrid(grid_);
  InitRouteGrid(grid_);
  ui_->lbTotalRtWp->clear();
  ui_->lbtotalrtdist->clear();
  SetRouteName("");
  SelectRow(1);
  SizeColumns();
}

void RoutesTab::grrtClick() {
  if (grid_.RowCount() < 2) {
    InitRouteGrid(grid_);
    SelectRow(1);
  }
  // The grid's cursor is always in a row, as the selected one.
  if (SelectedWaypointRow(grid_) < 0) SelectRow(1);
  const int row = SelectedWaypointRow(grid_);
  const RouteRow before = GetRouteRow(grid_, row);
  if (editor_->EditRoutePoint(Dialogs(), before, State().CoordFmt, State().Units) !=
          QDialog::Accepted ||
      editor_->Chosen() != TSRoutes::Choice::Update)
    return;
  if (!UpdateRouteRow(grid_, row, editor_->Result())) return;
  view_->ViewSelectionFromGrid();
  SizeColumns();
  ShowEditTotals(false);
  // Update without a change leaves the route as saved as it was.
  if (!(editor_->Result() == before)) State().Saved(DataKind::Route) = false;
}

void RoutesTab::AddWaypoint(const WaypointRow& waypoint) {
  if (editor_->AddWaypoint(Dialogs(), waypoint, State().CoordFmt, State().Units,
                           CanAppendRoutePoint(grid_)) != QDialog::Accepted ||
      editor_->Chosen() != TSRoutes::Choice::Append)
    return;
  if (AppendRouteRow(grid_, editor_->Result()) < 0) {
    Dialogs().Warn(std::string(kRoutePointsLimitMessage));
    return;
  }
  Window().ShowTab(TabIndex::Routes);
  Changed();
  ShowEditTotals(false);
}

// ---- Transfers --------------------------------------------------------------

void RoutesTab::pnRTDownloadClick() {
  if (!Window().CheckDiscardChanges("route")) return;
  if (slots_->Choose(Dialogs(), kRouteDownloadPrompt) < 0) return;
  const int page = RouteSlotPage(State().RouteSlot);
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Routes downloading...");
  Link().TransferDirection = 'R';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    MemoryStream stream;
    const int result =
        DownloadRoutePage(Link().Port(), stream, std::uint16_t(page), Link().EventPump());
    stream.Rewind();
    Link().Port().Flush();
    if (!transfer.Succeeded(result)) return;
    // Decoded aside: the route shown changes only once the page is read.
    StringGrid decoded;
    const std::string name = DecodeRoutePage(stream, decoded);
    CopyGridCells(grid_, decoded);
    SetRouteName(name);
    // An erased slot is the empty route; the labels keep their texts.
    if (HasRoutePoints(grid_)) ShowDownloadTotals();
    SelectRow(1);
    SizeColumns();
    Window().Log("Routes download finished.");
  });
}

void RoutesTab::pnRtUploadClick() {
  // The route is checked and its page built before the slot is asked and
  // the port opens: a route the instrument cannot hold never reaches it.
  RouteImage image = BuildRouteImage(grid_, routeName_);
  if (!image.Ok()) {
    Dialogs().Warn(image.Refusal);
    return;
  }
  if (slots_->Choose(Dialogs(), kRouteUploadPrompt) < 0) return;
  const int slot = State().RouteSlot;
  const int page = RouteSlotPage(slot);
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Route " + std::to_string(slot + 1) + " uploading...");
  Link().TransferDirection = 'W';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    const int result =
        UploadRoutePage(Link().Port(), image.Image, std::uint16_t(page), Link().EventPump());
    if (transfer.Succeeded(result)) Window().Log("Routes upload finished.");
  });
}

}  // namespace sky::app
