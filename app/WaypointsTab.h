#pragma once
// The Waypoints tab of the main window: the waypoint list in the grid grwp,
// its files (own .kxt, CompeGPS and GPSDump .wpt, KML export), its editing
// (editor dialog, delete, sort, empty, altitudes from names) and the
// transfers of the instrument's user and competition lists.
//
// The list is replaced only by a file or download that was read completely:
// a refused file or a failed download leaves the list, the file name and the
// caption as they were.
#include <functional>
#include <memory>
#include <string>

#include "app/TabPage.h"
#include "data/StringGrid.h"
#include "data/WaypointRow.h"
#include "protocol/WaypointPages.h"

class QLabel;
class QPushButton;
class QTableView;

namespace Ui {
class WaypointsTab;
}

namespace sky::app {

class GridViewSync;
class TSCompID;
class TSWaypoints;

class WaypointsTab : public TabPage {
  Q_OBJECT

 public:
  explicit WaypointsTab(TabContext& context, QWidget* parent = nullptr);
  ~WaypointsTab() override;

  // Sets the grid up as an empty list.
  void OnFormShow() override;
  // The twelve buttons and the grid.
  void SetControlsEnabled(bool enabled) override;

  // Button handlers: files and editing.
  void pnWpLoadClick();
  void pnWpSaveClick();
  void pnWpDeleteClick();
  void pnWpSortClick();
  void pnWpEmptyClick();
  void pnWpExtractAltClick();
  // "Edit / Append" and a double click on the grid: the editor on the
  // selected row.
  void grwpClick();
  // "Add to route >>": the selected waypoint, when it has both coordinates,
  // goes to AddToRoute.
  void pnWpAddToRteClick();

  // Receives the waypoint of "Add to route >>" (the Routes tab's AddWaypoint).
  std::function<void(const WaypointRow&)> AddToRoute;

  // Button handlers: transfers.
  void pnWpUserDownloadClick();
  void pnWpCompDownloadClick();
  void pnWPUserUploadClick();
  void pnWpCompUploadClick();

  // The list (grwp), its view and the dialogs the tab opens.
  StringGrid& Grid() { return grid_; }
  QTableView* GridView() const;
  TSWaypoints& Editor() { return *editor_; }
  TSCompID& CompIdDialog() { return *compId_; }
  // The text of the total label lbtotalwp.
  std::string TotalText() const;

  // Selects data row `row` of the list (1-based), in the grid and in its view.
  void SelectRow(int row);

 private:
  void Download(WaypointList list);
  void Upload(WaypointList list);
  // "Waypoints: " and the number of data rows.
  void ShowTotal();
  // WaypointFileName := name; the window caption follows it.
  void SetFileName(const std::string& name);
  // Reads the file's bytes; on failure shows why and returns false.
  bool ReadListFile(const std::string& path, std::string& bytes);
  void SizeColumns();

  std::unique_ptr<Ui::WaypointsTab> ui_;
  StringGrid grid_;
  std::unique_ptr<GridViewSync> view_;
  std::unique_ptr<TSWaypoints> editor_;
  std::unique_ptr<TSCompID> compId_;
};

}  // namespace sky::app
