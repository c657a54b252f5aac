#pragma once
// The AirSpaces tab of the main window: the airspaces of an OpenAir file or
// of the own airspace file (.kxs) in the grid gras, the class filter, single
// rows deleted, what the grid shows saved as the own file or exported as KML
// and uploaded into the instrument's 144 airspace pages.
//
// The airspaces live in the shared state (AirSpaceList); the grid is the
// selection: column 0 of each row holds its airspace's index + 1, and the
// tab turns the rows into AirSpaceSelection before every save, export and
// upload. A file that does not read changes nothing: the list, the grid,
// the total line and the saved flag stay as they were.
//
// When selected (OnSelected) with at least one data row in the grid, the
// class filter list is enabled when the first data row's first cell is not
// empty and disabled when it is; with no data row it is left as it was.
#include <memory>
#include <string>
#include <vector>

#include "app/TabPage.h"
#include "data/AirSpace.h"
#include "data/StringGrid.h"

class QListWidget;
class QListWidgetItem;
class QTableView;

namespace Ui {
class AirSpacesTab;
}

namespace sky::app {

class GridViewSync;

class AirSpacesTab : public TabPage {
  Q_OBJECT

 public:
  explicit AirSpacesTab(TabContext& context, QWidget* parent = nullptr);
  ~AirSpacesTab() override;

  // Sets the grid up empty (the titles and one empty row).
  void OnFormShow() override;
  void OnSelected() override;
  // The five buttons, the grid and the class filter (which, enabled again,
  // follows the grid's first row).
  void SetControlsEnabled(bool enabled) override;

  // Button handlers.
  void pnasloadClick();
  void pnassaveClick();
  void pnasuploadClick();
  void pnasdeleteClick();
  void pnasclearClick();
  // Any change of a check of the class filter.
  void ChkASFilterClickCheck();

  // The grid (gras), its view, the class filter and the total line.
  StringGrid& Grid() { return grid_; }
  QTableView* GridView() const;
  QListWidget* ClassFilter() const;
  std::string TotalText() const;
  // The class display names the filter has unchecked, in list order.
  std::vector<std::string> HiddenClasses() const;

 private:
  // lbtotas := prefix + the number of data rows ("" clears it).
  void ShowTotal(const std::string& prefix);
  // The class filter enabled when the grid's first data row has an index.
  void UpdateFilterEnabled();
  void SizeColumns();
  // The top row of the view's selection (grid row, 1-based), else the row
  // of its current cell; -1 when neither.
  int SelectedRow() const;
  void SelectRow(int row);
  // Rebuilds AirSpaceSelection from the grid; on a refusal warns and returns false.
  bool BuildSelection();
  // One memory write per page or block, events handled before each, the
  // Abort control shown; the result of the first failure, else 0.
  int EraseAirspacePages();
  int WriteAirspaceBlocks(const std::string& image);

  std::unique_ptr<Ui::AirSpacesTab> ui_;
  StringGrid grid_;
  std::unique_ptr<GridViewSync> view_;
};

}  // namespace sky::app
