#pragma once
// The Routes tab of the main window: the current route (task) in the grid
// grrt, its name in "Route des.:", the number of its points and its length;
// its files (own .kxr, CompeGPS .rte, KML export), its editing (the route
// point editor, delete, move up and down, empty) and the transfers of the
// instrument's twelve route slots. "Add to route >>" of the Waypoints tab
// appends a waypoint through AddWaypoint.
//
// The route is replaced only by a file or download read completely: a
// refused file or a failed download leaves the route and its name as they
// were. Every change of the points marks the route unsaved.
#include <memory>
#include <string>

#include "app/TabPage.h"
#include "data/StringGrid.h"
#include "data/WaypointRow.h"

class QTableView;

namespace Ui {
class RoutesTab;
}

namespace sky::app {

class GridViewSync;
class TSRoutes;
class Tsrteupdown;

class RoutesTab : public TabPage {
  Q_OBJECT

 public:
  explicit RoutesTab(TabContext& context, QWidget* parent = nullptr);
  ~RoutesTab() override;

  // Sets the grid up as the empty route.
  void OnFormShow() override;
  // The nine buttons, the route name and the grid.
  void SetControlsEnabled(bool enabled) override;

  // Button handlers: transfers and files.
  void pnRTDownloadClick();
  void pnRtUploadClick();
  void pnRtLoadClick();
  void pnRtSaveClick();
  // Button handlers: editing.
  void pnRtDeleteClick();
  void pnRtMoveUpClick();
  void pnRtMoveDownClick();
  void pnRtEmptyClick();
  // "Edit" and a double click on the grid: the editor on the selected point.
  void grrtClick();

  // "Add to route >>": the editor in append mode, filled from the waypoint;
  // Append adds it to the route and shows this tab.
  void AddWaypoint(const WaypointRow& waypoint);

  // The route (grrt), its view, its name and the dialogs the tab opens.
  StringGrid& Grid() { return grid_; }
  QTableView* GridView() const;
  const std::string& RouteName() const { return routeName_; }
  TSRoutes& Editor() { return *editor_; }
  Tsrteupdown& SlotChoice() { return *slots_; }
  // The texts of the total labels lbTotalRtWp and lbtotalrtdist.
  std::string PointsText() const;
  std::string LengthText() const;

  // Selects data row `row` of the route (1-based), in the grid and in its view.
  void SelectRow(int row);

 private:
  // The route's name, shown in edRtDes.
  void SetRouteName(const std::string& name);
  // The user typed in edRtDes: at most 6 characters are typed.
  void edRtDesEdited();
  // The route's length in kilometres, or the reason it cannot be measured
  // (logged) in `problem`.
  double Length(std::string& problem) const;
  // The total labels as each operation writes them.
  void ShowDownloadTotals();
  void ShowLoadTotals();
  void ShowEditTotals(bool singlePrecision);
  void ShowMoveLength();
  bool FirstPointNamed() const;
  int PointCount() const;
  // After a point was stored, deleted or moved: the view, the columns and
  // the saved flag.
  void Changed();
  void Move(int step);
  void SizeColumns();

  std::unique_ptr<Ui::RoutesTab> ui_;
  StringGrid grid_;
  std::unique_ptr<GridViewSync> view_;
  std::unique_ptr<TSRoutes> editor_;
  std::unique_ptr<Tsrteupdown> slots_;
  // The route's name as read or typed, byte for byte (a name from the
  // instrument need not be UTF-8).
  std::string routeName_;
  // What edRtDes showed before the user's latest edit.
  QString shownName_;
};

}  // namespace sky::app
