#pragma once
// The Audio tab of the main window: the variometer tone table in the grid
// grau (one row per climb rate from -12.0 to +12.0 m/s: frequency, tone-on
// and tone-off time), the row editor under "Update", the audio file (.kxa)
// and the Excel workbook (.xls), and the transfers of the instrument's two
// user tables ("User 1", "User 2").
//
// The table is replaced only by a file or a download that was read
// completely: a refused file or a failed download leaves it as it was.
#include <memory>
#include <string>

#include "app/SlotDialog.h"
#include "app/TabPage.h"
#include "data/StringGrid.h"

class QTableView;

namespace Ui {
class AudioTab;
}

namespace sky::app {

class GridViewSync;

class AudioTab : public TabPage {
  Q_OBJECT

 public:
  explicit AudioTab(TabContext& context, QWidget* parent = nullptr);
  ~AudioTab() override;

  // Fills the grid with the instrument's factory table.
  void OnFormShow() override;
  // The four buttons, "Update" and the three spin edits.
  void SetControlsEnabled(bool enabled) override;

  // A row chosen in the grid: the row editor shows its climb rate and values.
  void grauClick();
  // "Update": the row editor's values into the selected row.
  void pnAuUpdateClick();
  void pnAuLoadClick();
  void pnAuSaveClick();
  void pnAuDownloadClick();
  void pnAuUploadClick();

  // The table (grau), its view and the slot dialog (sauupdown).
  StringGrid& Grid() { return grid_; }
  QTableView* GridView() const;
  Tsauupdown& SlotChoice() { return *slotDialog_; }

  // Selects data row `row` (1 to 241) in the grid and in its view; the row
  // editor follows.
  void SelectRow(int row);

 private:
  // The selected row (the top of the selection), -1 when none is.
  int SelectedRow() const;
  void SizeColumns();
  // The downloaded reply as the new table; false (logged) when it does not
  // carry the whole table.
  bool TakeDownload(const std::string& reply);

  std::unique_ptr<Ui::AudioTab> ui_;
  StringGrid grid_;
  std::unique_ptr<GridViewSync> view_;
  std::unique_ptr<Tsauupdown> slotDialog_;
};

}  // namespace sky::app
