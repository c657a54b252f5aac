#pragma once
// The one table type of the waypoint, route, airspace and audio lists: text
// cells addressed by column and row, both counted from 0. Row 0 is the fixed
// title row and column 0 the fixed row-number column; RowCount() includes the
// title row. Cells hold byte strings; the window shows them as UTF-8.
//
// Changes are announced to one listener (the window's table model): each
// change outside an update bracket is announced at once, changes inside a
// bracket are announced once, as a reset, when the outermost bracket ends.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class StringGrid {
 public:
  struct Listener {
    // One cell changed; its text can be read again.
    std::function<void(int col, int row)> cellChanged;
    // Anything else changed (rows, columns, many cells): read everything again.
    std::function<void()> reset;
  };

  explicit StringGrid(int colCount = 1, int rowCount = 1);

  int ColCount() const { return colCount_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // New cells are empty; cells beyond the new size are dropped.
  void SetColCount(int count);
  void SetRowCount(int count);

  // A cell outside the grid reads as the empty text; writing one throws
  // std::out_of_range.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);

  // Every cell of the row, column 0 first, each followed by a line feed.
  std::string RowText(int row) const;
  // Fills the row's cells in order from such a text; cells without a piece
  // of text become empty.
  void SetRowText(int row, std::string_view text);

  // Inserts an empty row before `row` (row == RowCount() appends).
  void InsertRow(int row);
  // Removes the row; the rows below move up.
  void RemoveRow(int row);
  void ClearRow(int row);
  // Keeps the title row and the number of columns, drops every other row.
  void ClearData();

  // The current row (the one the cursor is in), -1 when there is none.
  int CurrentRow() const { return currentRow_; }
  void SetCurrentRow(int row) { currentRow_ = row; }
  // The selected rows, top to bottom inclusive; equal to the current row
  // unless several rows are selected.
  int SelectionTop() const { return selTop_; }
  int SelectionBottom() const { return selBottom_; }
  void SetSelection(int top, int bottom);

  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();
  bool Updating() const { return updateDepth_ > 0; }

  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  void CheckCell(int col, int row) const;
  void Changed();
  void CellChanged(int col, int row);

  int colCount_;
  std::vector<std::vector<std::string>> rows_;
  int currentRow_ = -1;
  int selTop_ = -1;
  int selBottom_ = -1;
  int updateDepth_ = 0;
  bool changedInUpdate_ = false;
  Listener listener_;
};

// Runs BeginUpdate now and EndUpdate at the end of the scope.
class GridUpdate {
 public:
  explicit GridUpdate(StringGrid& grid) : grid_(grid) { grid_.BeginUpdate(); }
  ~GridUpdate() { grid_.EndUpdate(); }
  GridUpdate(const GridUpdate&) = delete;
  GridUpdate& operator=(const GridUpdate&) = delete;

 private:
  StringGrid& grid_;
};

}  // namespace sky
