#pragma once
// The Maps tab of the main window: an elevation map of a square around a
// centre, built from the SRTM tiles of the raster-map folder, the download of
// the tiles that folder lacks, the fine tuning of the map's four bounds within
// the tiles at hand, and the own map file (.kxm).
//
// A map is replaced only by a build or a file that succeeded: a refused
// question, a failed or aborted download, a bound moved beyond the tiles or a
// file that cannot be read leaves the map shown, its bounds and what Save
// writes as they were.
//
// While tiles download the whole window but the log and the Abort control is
// locked; Abort is honoured between tiles and during a tile's download.
//
// When selected (OnSelected), the four bound editors are enabled when the tab
// shows a map built from tiles, and disabled otherwise (no map yet, or a map
// loaded from a file).
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/TabPage.h"
#include "formats/ElevationGrid.h"
#include "formats/ElevationPalette.h"
#include "formats/HgtMosaic.h"
#include "formats/MapWindow.h"

class QDoubleSpinBox;

namespace Ui {
class MapsTab;
}

namespace sky::app {

class HttpDownloader;

class MapsTab : public TabPage {
  Q_OBJECT

 public:
  explicit MapsTab(TabContext& context, QWidget* parent = nullptr);
  ~MapsTab() override;

  // The bound editors follow the map shown.
  void OnSelected() override;
  // The buttons and editors of the tab.
  void SetControlsEnabled(bool enabled) override;

  // "Create map": the square around the centre, then CreateMap.
  void pnmpcreateClick();
  // A bound editor changed: the map rebuilt with the four editors' bounds.
  void GenericCoordsChange();
  void pnmploadClick();
  void pnmpsaveClick();

  // The map shown: its grid (empty before the first map), bounds, lowest and
  // highest elevation and picture (one pixel per sample).
  const TSIArray& Grid() const { return grid_; }
  const MapBounds& Bounds() const { return bounds_; }
  std::int32_t MinElevation() const { return minElev_; }
  std::int32_t MaxElevation() const { return maxElev_; }
  const QImage& Picture() const { return picture_; }
  // The tiles kept between builds.
  const HgtMosaic& Mosaic() const { return mosaic_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<Ui::MapsTab> ui_;

 private:
  enum class Attempt { Done, TryAgain };

  // Builds and shows the map of the bounds, offering the download of the
  // missing tiles; TryAgain after they were all downloaded.
  Attempt CreateMap(const MapBounds& bounds);
  // Downloads the tile archives and extracts them into the raster-map
  // folder, the window locked meanwhile; true when every tile was added.
  bool DownloadTiles(const std::vector<std::string>& names);
  // Makes the grid the map shown.
  void ShowMap(const MapBounds& bounds, TSIArray grid, std::int32_t minElev, std::int32_t maxElev);
  void ShowPicture();

  // The bound editors, indexed by MapBound (north, south, east, west).
  std::array<QDoubleSpinBox*, 4> BoundEdits() const;
  // Writes the bounds into the editors, with the editors' whole ranges or,
  // when fine tuning, the ranges that keep to the window's tiles.
  void WriteBoundEdits(const MapBounds& bounds, const FineTuningLimits* limits);
  // The bounds the editors show: a bound the program wrote and the user left
  // alone keeps its full precision (the editors show four decimals).
  MapBounds ReadBoundEdits() const;
  void EnableBoundEdits();

  TSIArray grid_;
  MapBounds bounds_{};
  std::int32_t minElev_ = 0, maxElev_ = 0;
  QImage picture_;
  bool fineTuning_ = false;   // the map shown was built from tiles
  bool downloading_ = false;  // tiles are being downloaded
  struct WrittenBound {
    double Precise = 0, Shown = 0;
  };
  std::array<WrittenBound, 4> written_{};
  HgtMosaic mosaic_;
  ElevationPalette palette_;
  std::unique_ptr<HttpDownloader> downloader_;
};

}  // namespace sky::app
