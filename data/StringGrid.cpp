/*
 * Keeps the cells as a vector of rows, each resized to colCount_, so every row always has exactly
 * colCount_ cells. Reads outside the grid return a shared empty string; writes go through
 * CheckCell and throw. Each change goes through Changed or CellChanged. These tell the listener at
 * once, or, while updateDepth_ is above zero, set changedInUpdate_ so that EndUpdate sends one
 * reset. The current row and the selection are plain indices, pulled back only when rows
 * disappear.
 */
#include "data/StringGrid.h"

#include <algorithm>
#include <stdexcept>

namespace sky {

namespace {
// A static empty string lets Cell return a reference even for a position outside the grid.
const std::string kEmpty;
}

// Negative counts become 0, so the size_t casts never see a negative value.
StringGrid::StringGrid(int colCount, int rowCount) : colCount_(std::max(colCount, 0)) {
  rows_.assign(static_cast<std::size_t>(std::max(rowCount, 0)),
               std::vector<std::string>(static_cast<std::size_t>(colCount_)));
}

void StringGrid::SetColCount(int count) {
  colCount_ = std::max(count, 0);
  for (auto& row : rows_) row.resize(static_cast<std::size_t>(colCount_));
  Changed();
}

void StringGrid::SetRowCount(int count) {
  rows_.resize(static_cast<std::size_t>(std::max(count, 0)),
               std::vector<std::string>(static_cast<std::size_t>(colCount_)));
  // Shrinking pulls the current row onto the last row, or to -1 when no rows are left.
  if (currentRow_ >= RowCount()) currentRow_ = RowCount() - 1;
  // For example, a selection of 3..5 after shrinking to 4 rows becomes 3..3; after shrinking to 2
  // rows it becomes 1..1.
  if (selBottom_ >= RowCount()) SetSelection(std::min(selTop_, RowCount() - 1), RowCount() - 1);
  Changed();
}

void StringGrid::CheckCell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount())
    throw std::out_of_range("Grid index out of range: column " + std::to_string(col) + ", row " +
                            std::to_string(row));
}

const std::string& StringGrid::Cell(int col, int row) const {
  if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return kEmpty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StringGrid::SetCell(int col, int row, std::string text) {
  CheckCell(col, row);
  auto& cell = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  // Writing the same text again sends no notification.
  if (cell == text) return;
  cell = std::move(text);
  CellChanged(col, row);
}

std::string StringGrid::RowText(int row) const {
  CheckCell(0, row);
  std::string text;
  for (const auto& cell : rows_[static_cast<std::size_t>(row)]) {
    text += cell;
    text += '\n';
  }
  return text;
}

void StringGrid::SetRowText(int row, std::string_view text) {
  CheckCell(0, row);
  auto& cells = rows_[static_cast<std::size_t>(row)];
  // Each cell takes the text up to the next line feed; once the text runs out the rest are
  // cleared: "a\nb" over three columns gives "a", "b", "".
  for (auto& cell : cells) {
    const auto end = text.find('\n');
    cell = std::string(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  Changed();
}

void StringGrid::InsertRow(int row) {
  // RowCount() itself is accepted as the append position; the current row and the selection
  // indices are not shifted.
  if (row < 0 || row > RowCount()) throw std::out_of_range("Grid row out of range");
  rows_.insert(rows_.begin() + row, std::vector<std::string>(static_cast<std::size_t>(colCount_)));
  Changed();
}

void StringGrid::RemoveRow(int row) {
  CheckCell(0, row);
  rows_.erase(rows_.begin() + row);
  if (currentRow_ >= RowCount()) currentRow_ = RowCount() - 1;
  if (selBottom_ >= RowCount()) SetSelection(std::min(selTop_, RowCount() - 1), RowCount() - 1);
  Changed();
}

void StringGrid::ClearRow(int row) {
  CheckCell(0, row);
  for (auto& cell : rows_[static_cast<std::size_t>(row)]) cell.clear();
  Changed();
}

// A grid with 0 rows stays at 0 rather than gaining a title row.
void StringGrid::ClearData() { SetRowCount(std::min(RowCount(), 1)); }

void StringGrid::SetSelection(int top, int bottom) {
  selTop_ = std::min(top, bottom);
  selBottom_ = std::max(top, bottom);
}

void StringGrid::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored instead of driving the depth negative.
  if (updateDepth_ == 0) return;
  // Only the outermost close notifies, and always as a reset, because the individual cells changed
  // inside the bracket were not recorded.
  if (--updateDepth_ == 0 && changedInUpdate_) {
    changedInUpdate_ = false;
    if (listener_.reset) listener_.reset();
  }
}

void StringGrid::Changed() {
  if (updateDepth_ > 0) {
    changedInUpdate_ = true;
  } else if (listener_.reset) {
    listener_.reset();
  }
}

void StringGrid::CellChanged(int col, int row) {
  if (updateDepth_ > 0) {
    changedInUpdate_ = true;
  } else if (listener_.cellChanged) {
    listener_.cellChanged(col, row);
  }
}

}  // namespace sky
