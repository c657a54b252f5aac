/*
 * Runs the Maps tab: building an elevation map from the raster tiles around a centre, downloading
 * the tile archives that are missing, rebuilding the map as the bound editors move, and loading
 * and saving map files. Create computes the bounds and calls CreateMap, which builds through
 * mosaic_; missing tiles lead to DownloadTiles and another pass. ShowMap renders the grid, keeps
 * it with its bounds and elevations and copies the bounds into the shared state; ShowPicture
 * scales the picture to the label. While the program itself writes the editors, MapCreating,
 * MapLoading and downloading_ keep their valueChanged signals from rebuilding. written_ keeps each
 * bound's full value next to the rounded value the editor shows.
 */
#include "app/MapsTab.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/DialogService.h"
#include "app/HttpDownloader.h"
#include "app/SharedState.h"
#include "app/ShownText.h"
#include "app/WindowServices.h"
#include "data/FileIO.h"
#include "formats/MapFile.h"
#include "formats/TerrainImage.h"
#include "formats/TileArchive.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "ui_MapsTab.h"

namespace sky::app {

namespace {

constexpr const char* kCentreMissing = "Please edit latitute and longitude values.";
constexpr const char* kEqualBounds = "Latitude or longitude values can't be equals.";
constexpr const char* kOutsideTiles =
    "You can resize the map only into the raster map bounds. Please setup new radius.";
constexpr const char* kNoMapToSave =
    "There is no map to save. Please create a map or load a map file first.";

// The whole ranges of the bound editors.
constexpr double kLatitudeLimit = 60;
constexpr double kLongitudeLimit = 180;

// Builds the request used by both Load and Save: one filter for .kxm files, selected as the first,
// and kxm as the default suffix.
FileDialogRequest MapFileDialog(const char* title, const std::string& folder) {
  FileDialogRequest request;
  request.Title = title;
  request.Folder = folder;
  request.Filters = {{"Kestrix map file", "*.kxm"}};
  request.FilterIndex = 1;
  request.DefaultSuffix = "kxm";
  return request;
}

// Lists each missing tile name on its own line, between the introduction and the question.
std::string DownloadQuestion(const std::vector<std::string>& names) {
  std::string question = "To create a map you need following SRTM 3\" files:\n\n";
  for (const std::string& name : names) question += name + "\n";
  return question + "\nDo you want download it/they from Kestrix web site?";
}

// A tile's archive lies directly under the base address of the tiles.
std::string TileArchiveUrl(std::string base, const std::string& tileName) {
  // Example: base "tiles" and name "T1" give "tiles/T1.zip"; base "tiles/" is left as it is. An
  // empty base gives just "T1.zip".
  if (!base.empty() && base.back() != '/') base += '/';
  return base + tileName + ".zip";
}

// Example: a grid of 1201 rows and 2401 columns with elevations -5 to 2300 gives "Map: 1201 rows x
// 2401 columns", then "Elevations: -5 to 2300 m" on the next line.
std::string MapInfoText(const TSIArray& grid, std::int32_t minElev, std::int32_t maxElev) {
  return "Map: " + std::to_string(grid.Rows()) + " rows x " + std::to_string(grid.Columns()) +
         " columns\nElevations: " + std::to_string(minElev) + " to " + std::to_string(maxElev) +
         " m";
}

// Sets a flag of the shared state for as long as it lives.
class FlagScope {
 public:
  // The destructor sets the flag back to false, not to its earlier value. It runs on every early
  // return and on exceptions.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// The window locked for a series of tile downloads, and unlocked whatever way
// the series ends.
class DownloadLock {
 public:
  DownloadLock(WindowServices& window, DeviceLink& link, bool& downloading)
      : window_(window), link_(link), downloading_(downloading) {
    // While this is true, GenericCoordsChange ignores editor changes.
    downloading_ = true;
    link_.Idle = false;  // the window cannot close meanwhile
    // Clears any earlier abort request, so that a stale one cannot end this series before it
    // starts.
    sky::AbortRequested = false;
    window_.SetDownloadRunning(true);
    window_.ProcessEvents();  // shows the Abort control at once
  }
  // Runs on every return path of DownloadTiles, so the window is always unlocked and Idle
  // restored.
  ~DownloadLock() {
    link_.Idle = true;
    window_.SetDownloadRunning(false);
    downloading_ = false;
  }
  DownloadLock(const DownloadLock&) = delete;
  DownloadLock& operator=(const DownloadLock&) = delete;

 private:
  WindowServices& window_;
  DeviceLink& link_;
  bool& downloading_;
};

}  // namespace

MapsTab::MapsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::MapsTab>()) {
  ui_->setupUi(this);
  // The downloader is created before any click can reach DownloadTiles.
  downloader_ = std::make_unique<HttpDownloader>(State(), Window(), this);
  Bind(ui_->pnmpcreate, &MapsTab::pnmpcreateClick);
  Bind(ui_->pnmpload, &MapsTab::pnmploadClick);
  Bind(ui_->pnmpsave, &MapsTab::pnmpsaveClick);
  // Each editor change goes through RunGuarded to GenericCoordsChange, including changes made by
  // setValue and setRange.
  for (QDoubleSpinBox* edit : BoundEdits())
    connect(edit, &QDoubleSpinBox::valueChanged, this,
            [this] { RunGuarded([this] { GenericCoordsChange(); }); });
  ui_->imMap->installEventFilter(this);
  // written_ starts with the form's own values, so ReadBoundEdits returns what the editors show
  // until the first WriteBoundEdits.
  for (std::size_t i = 0; i < written_.size(); ++i) {
    const double shown = BoundEdits()[i]->value();
    written_[i] = {shown, shown};
  }
}

MapsTab::~MapsTab() = default;

// East maps to fseLonBottom and west to fseLonTop; the array order follows MapBound, not the
// widget names.
std::array<QDoubleSpinBox*, 4> MapsTab::BoundEdits() const {
  std::array<QDoubleSpinBox*, 4> edits{};
  edits[kNorth] = ui_->fseLatTop;
  edits[kSouth] = ui_->fseLatBottom;
  edits[kEast] = ui_->fseLonBottom;
  edits[kWest] = ui_->fseLonTop;
  return edits;
}

void MapsTab::OnSelected() { EnableBoundEdits(); }

void MapsTab::EnableBoundEdits() {
  const bool enabled = !picture_.isNull() && fineTuning_;
  for (QDoubleSpinBox* edit : BoundEdits()) edit->setEnabled(enabled);
}

void MapsTab::SetControlsEnabled(bool enabled) {
  for (QPushButton* button : {ui_->pnmpcreate, ui_->pnmpload, ui_->pnmpsave})
    button->setEnabled(enabled);
  ui_->fselat->setEnabled(enabled);
  ui_->fseLon->setEnabled(enabled);
  ui_->speRadius->setEnabled(enabled);
  // Enabling restores the state that depends on the map instead of enabling all four editors.
  if (enabled) {
    EnableBoundEdits();
  } else {
    for (QDoubleSpinBox* edit : BoundEdits()) edit->setEnabled(false);
  }
}

bool MapsTab::eventFilter(QObject* watched, QEvent* event) {
  // The base result is still returned, so the resize event goes on to the label.
  if (watched == ui_->imMap && event->type() == QEvent::Resize) ShowPicture();
  return TabPage::eventFilter(watched, event);
}

// ---- The bound editors ------------------------------------------------------

void MapsTab::WriteBoundEdits(const MapBounds& bounds, const FineTuningLimits* limits) {
  // Without limits (a map from a file), the editors get their whole ranges.
  double latMin = -kLatitudeLimit, latMax = kLatitudeLimit;
  double lonMin = -kLongitudeLimit, lonMax = kLongitudeLimit;
  if (limits != nullptr) {
    // Example: a LatMax of 61.2 becomes 60 and a LonMin of -181 becomes -180.
    latMin = std::clamp(limits->LatMin, -kLatitudeLimit, kLatitudeLimit);
    latMax = std::clamp(limits->LatMax, -kLatitudeLimit, kLatitudeLimit);
    lonMin = std::clamp(limits->LonMin, -kLongitudeLimit, kLongitudeLimit);
    lonMax = std::clamp(limits->LonMax, -kLongitudeLimit, kLongitudeLimit);
  }
  const std::array<QDoubleSpinBox*, 4> edits = BoundEdits();
  // The ranges are set before the values, so a new value is not clipped to the old range. The
  // signals these calls emit are ignored because callers hold MapCreating or MapLoading.
  for (const MapBound lat : {kNorth, kSouth}) edits[lat]->setRange(latMin, latMax);
  for (const MapBound lon : {kEast, kWest}) edits[lon]->setRange(lonMin, lonMax);
  for (std::size_t i = 0; i < edits.size(); ++i) {
    edits[i]->setValue(bounds[i]);
    // Records the exact bound and what the editor really shows after it clipped or rounded it, for
    // example 45.123456 shown as 45.1235.
    written_[i] = {bounds[i], edits[i]->value()};
  }
}

MapBounds MapsTab::ReadBoundEdits() const {
  const std::array<QDoubleSpinBox*, 4> edits = BoundEdits();
  MapBounds bounds{};
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const double shown = edits[i]->value();
    // Example: if the editor still shows 45.1235, the stored 45.123456 is returned; if the user
    // typed 45.2, then 45.2 is returned. The comparison is an exact equality of doubles.
    bounds[i] = shown == written_[i].Shown ? written_[i].Precise : shown;
  }
  return bounds;
}

// ---- Showing a map ----------------------------------------------------------

void MapsTab::ShowMap(const MapBounds& bounds, TSIArray grid, std::int32_t minElev,
                      std::int32_t maxElev) {
  const RgbImage image = RenderTerrain(minElev, maxElev, grid, palette_);
  // QImage does not own an external buffer, so copy() gives picture_ its own pixels before image
  // goes out of scope.
  picture_ = QImage(image.Pixels.data(), int(image.Width), int(image.Height),
                    qsizetype(image.Stride), QImage::Format_RGB888)
                 .copy();
  grid_ = std::move(grid);
  bounds_ = bounds;
  minElev_ = minElev;
  maxElev_ = maxElev;
  // Publishes the bounds to the other tabs in the order north, south, east, west.
  State().MapBounds = {bounds[kNorth], bounds[kSouth], bounds[kEast], bounds[kWest]};
  ui_->lbmpinfo->setText(ShownText(MapInfoText(grid_, minElev_, maxElev_)));
  ShowPicture();
}

void MapsTab::ShowPicture() {
  if (picture_.isNull()) {
    ui_->imMap->clear();
    return;
  }
  const QSize area = ui_->imMap->contentsRect().size();
  // A label with no area (for example a hidden one) is skipped; the resize filter draws the
  // picture once it has a size.
  if (area.isEmpty()) return;
  ui_->imMap->setPixmap(
      QPixmap::fromImage(picture_.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// ---- Creating a map ---------------------------------------------------------

void MapsTab::pnmpcreateClick() {
  // The flag covers the whole loop, downloads included, so writes to the editors during creation
  // never trigger a rebuild.
  FlagScope creating(State().MapCreating);
  for (;;) {
    // After a download the bounds are computed afresh from the centre.
    const double latitude = ui_->fselat->value();
    const double longitude = ui_->fseLon->value();
    // A centre of exactly 0, 0 is taken to mean no centre was entered.
    if (latitude == 0 && longitude == 0) {
      Dialogs().Warn(kCentreMissing);
      return;
    }
    const MapBounds bounds = MapBoundsAround(latitude, longitude, ui_->speRadius->value());
    // Each pass recomputes the bounds from the centre editors. The loop repeats only after a
    // complete download.
    if (CreateMap(bounds) == Attempt::Done) return;
  }
}

MapsTab::Attempt MapsTab::CreateMap(const MapBounds& bounds) {
  // Equal opposite bounds are refused before any tiles are read.
  if (bounds[kNorth] == bounds[kSouth] || bounds[kEast] == bounds[kWest]) {
    Dialogs().Warn(kEqualBounds);
    return Attempt::Done;
  }
  TSIArray grid;
  std::vector<std::string> missing;
  std::int32_t minElev = 0, maxElev = 0;
  switch (mosaic_.BuildTerrainFromHgt(State().Folders.RasterMapsDir, bounds, grid, missing, minElev,
                                      maxElev)) {
    case TerrainResult::Built: {
      // The limits come from the window cut from these bounds and confine later fine tuning to the
      // tiles at hand.
      const FineTuningLimits limits = FineTuningLimitsOf(CutMapWindow(bounds));
      ShowMap(bounds, std::move(grid), minElev, maxElev);
      fineTuning_ = true;
      WriteBoundEdits(bounds, &limits);
      EnableBoundEdits();
      // Marks the map as unsaved, so that loading another map first asks before discarding it.
      State().Saved(DataKind::Map) = false;
      return Attempt::Done;
    }
    case TerrainResult::BadBounds:
      Dialogs().Warn(BoundsProblemText(CheckMapBounds(bounds)));
      return Attempt::Done;
    case TerrainResult::TilesMissing:
      break;
  }
  // Only TilesMissing reaches here. A refusal ends creation and keeps the old map; TryAgain makes
  // pnmpcreateClick build once more.
  if (!Dialogs().AskYesNo(DownloadQuestion(missing))) return Attempt::Done;
  return DownloadTiles(missing) ? Attempt::TryAgain : Attempt::Done;
}

bool MapsTab::DownloadTiles(const std::vector<std::string>& names) {
  Window().Log("Download needed raster maps from internet.");
  DownloadLock lock(Window(), Link(), downloading_);
  enum class End { Completed, Failed, Aborted } end = End::Completed;
  // The archives go to a folder of this download alone (mode 0700), removed
  // with everything in it at the end.
  QTemporaryDir folder;
  // Without a temporary folder the loop is skipped, but the failure summary is still logged.
  if (!folder.isValid()) {
    Window().Log("No temporary folder for the downloads: " + folder.errorString().toStdString() +
                 ".");
    end = End::Failed;
  }
  const std::string rasterMapsDir = State().Folders.RasterMapsDir;
  // The loop condition also stops the series once end is no longer Completed.
  for (std::size_t i = 0; end == End::Completed && i < names.size(); ++i) {
    const std::string& name = names[i];
    // Lets a click on Abort be seen between tiles.
    Window().ProcessEvents();
    if (sky::AbortRequested) {
      end = End::Aborted;
      break;
    }
    const std::string archive = name + ".zip";
    const std::string url = TileArchiveUrl(State().MapURL, name);
    Window().Log("Try to download " + archive);
    const HttpOutcome outcome =
        downloader_->DownloadFile(url, folder.path().toStdString() + "/" + archive);
    // The downloader can also report an abort made during a tile's download.
    if (outcome.Result == HttpResult::Aborted) {
      end = End::Aborted;
      break;
    }
    if (!outcome.Ok()) {
      Window().Log("Error on downloading " + name +
                   ". Please verify your internet connection or coordinates. If coordinates "
                   "target is on the sea, the raster map does not exist.");
      Window().Log(archive + " not downloaded from " + url + ": " + outcome.Message + ".");
      end = End::Failed;
      break;
    }
    Window().Log("Raster map " + archive + " downloaded.");
    Window().Log("Try to extract " + archive);
    try {
      // Tiles extracted earlier in the series stay in the raster-map folder when a later tile
      // fails.
      UnzipTileArchive(folder.path().toStdString() + "/" + archive, name, rasterMapsDir);
    } catch (const std::exception& e) {
      Window().Log("Error during raster map " + archive + " extraction.");
      Window().Log(e.what());
      end = End::Failed;
      break;
    }
    Window().Log("Raster map " + name + " added to raster maps folder.");
  }
  // Only a series in which every tile was added returns true.
  switch (end) {
    case End::Completed:
      Window().Log("Raster maps download completed.");
      return true;
    case End::Failed:
      Window().Log("Raster maps download failed.");
      return false;
    case End::Aborted:
      Window().Log("Raster maps download aborted.");
      return false;
  }
  // Reached only for a value outside the three cases.
  return false;
}

// ---- Moving a bound -----------------------------------------------------------

void MapsTab::GenericCoordsChange() {
  // Nothing is rebuilt with no map, with a map from a file, during a download, or while the
  // program writes the editors.
  if (picture_.isNull() || !fineTuning_ || downloading_ || State().MapLoading ||
      State().MapCreating)
    return;
  const MapBounds bounds = ReadBoundEdits();
  // Bounds on the way to their place (north below south for now) are left alone.
  if (CheckMapBounds(bounds) != BoundsProblem::None) return;
  TSIArray grid;
  std::vector<std::string> missing;
  std::int32_t minElev = 0, maxElev = 0;
  switch (mosaic_.BuildTerrainFromHgt(State().Folders.RasterMapsDir, bounds, grid, missing, minElev,
                                      maxElev)) {
    case TerrainResult::Built:
      ShowMap(bounds, std::move(grid), minElev, maxElev);
      State().Saved(DataKind::Map) = false;
      break;
    // A bound moved beyond the tiles keeps the old map, but the editor keeps the user's value.
    case TerrainResult::TilesMissing:
      Dialogs().Warn(kOutsideTiles);
      break;
    // CheckMapBounds has already filtered these cases, so nothing is shown.
    case TerrainResult::BadBounds:
      break;
  }
}

// ---- Files ------------------------------------------------------------------

void MapsTab::pnmploadClick() {
  // Asks before discarding an unsaved map; refusing ends the load.
  if (!Window().CheckDiscardChanges("map")) return;
  FileDialogRequest request = MapFileDialog("Open map file", State().Folders.MapsDir);
  request.OverwritePrompt = false;
  if (!Dialogs().OpenFile(request)) return;
  const std::string path = request.FileName;
  if (!FileExists(path)) {
    Window().Log("File not found.");
    return;
  }
  // Held while WriteBoundEdits fills the editors, so their signals do not rebuild the map.
  FlagScope loading(State().MapLoading);
  Window().ClearLog();
  Window().Log("Loading map file: " + path + "...");
  TSIArray grid;
  MapBounds bounds{};
  try {
    LoadMapFile(grid, bounds, path);
  } catch (const std::exception& e) {
    // A refused file leaves the map shown as it was.
    Dialogs().Error(e.what());
    Window().Log(std::string("Not loaded: ") + e.what());
    return;
  }
  std::int32_t minElev = 0, maxElev = 0;
  // Computes the elevation range from the loaded grid for the palette and the info text.
  ElevationRange(grid, minElev, maxElev);
  ShowMap(bounds, std::move(grid), minElev, maxElev);
  // A map from a file is not tuned: its tiles may not be at hand.
  fineTuning_ = false;
  WriteBoundEdits(bounds, nullptr);
  EnableBoundEdits();
  Window().Log("Loaded.");
}

void MapsTab::pnmpsaveClick() {
  // The grid is empty only before the first map is built or loaded.
  if (grid_.Empty()) {
    Dialogs().Warn(kNoMapToSave);
    return;
  }
  FileDialogRequest request = MapFileDialog("Save map file as", State().Folders.MapsDir);
  request.FileName = Window().DefaultFileName("MP");
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving map file: " + path + "...");
  try {
    SaveMapFile(bounds_, path, grid_);
  } catch (const std::exception& e) {
    Dialogs().Error(e.what());
    Window().Log(std::string("Not saved: ") + e.what());
    return;
  }
  // Marked as saved only after SaveMapFile returned without throwing.
  State().Saved(DataKind::Map) = true;
  Window().Log("Saved.");
}

}  // namespace sky::app
