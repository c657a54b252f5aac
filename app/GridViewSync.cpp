/*
 * Keeps a StringGrid's current row and selection in step with a QTableView's selection model, in
 * both directions. Grid rows are 1-based and model rows 0-based, so every index into the model
 * subtracts one. ViewSelectionFromGrid sets syncing_ while it changes the view's selection, so the
 * selection signals it triggers are not read back into the grid halfway. Both directions end by
 * emitting Synced.
 */
#include "app/GridViewSync.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace sky::app {

GridViewSync::GridViewSync(StringGrid& grid, QTableView& view, SelectionKind kind,
                           AfterReset afterReset)
    : grid_(grid), view_(view), kind_(kind), model_(std::make_unique<StringGridModel>(grid)) {
  view_.setModel(model_.get());
  QItemSelectionModel* selection = view_.selectionModel();
  connect(selection, &QItemSelectionModel::selectionChanged, this,
          [this] { GridSelectionFromView(); });
  connect(selection, &QItemSelectionModel::currentChanged, this,
          [this] { GridSelectionFromView(); });
  // After the rows were replaced the view shows the grid's selection again.
  if (afterReset == AfterReset::kShowGridSelection)
    connect(model_.get(), &QAbstractItemModel::modelReset, this,
            [this] { ViewSelectionFromGrid(); });
}

GridViewSync::~GridViewSync() {
  // The view lets go of the model before the model goes.
  if (view_.model() == model_.get()) view_.setModel(nullptr);
}

void GridViewSync::SelectRow(int row) {
  grid_.SetCurrentRow(row);
  grid_.SetSelection(row, row);
  ViewSelectionFromGrid();
}

void GridViewSync::GridSelectionFromView() {
  if (syncing_) return;
  const QItemSelectionModel* selection = view_.selectionModel();
  int top = -1, bottom = -1;
  for (const QModelIndex& index : selection->selectedRows()) {
    const int row = StringGridModel::gridRow(index);
    top = top < 0 ? row : std::min(top, row);
    bottom = std::max(bottom, row);
  }
  const QModelIndex currentIndex = selection->currentIndex();
  const int current = currentIndex.isValid() ? StringGridModel::gridRow(currentIndex) : -1;
  // With no row selected but a current row, the selection becomes that single row.
  if (top < 0 && current > 0) top = bottom = current;
  // The view's current row is used when it is above 0; otherwise the top of the selection is used,
  // which is -1 when nothing is selected.
  grid_.SetCurrentRow(current > 0 ? current : top);
  grid_.SetSelection(top, bottom);
  emit Synced();
}

void GridViewSync::ViewSelectionFromGrid() {
  syncing_ = true;
  QItemSelectionModel* selection = view_.selectionModel();
  const int rows = model_->rowCount();
  const int cols = model_->columnCount();
  if (rows == 0 || cols == 0) {
    selection->clear();
    // Only a row-range grid drops its cursor when the view has no rows; a single-row grid keeps it
    // for when rows come back.
    if (rows == 0 && kind_ == SelectionKind::kRowRange) {
      grid_.SetCurrentRow(-1);
      grid_.SetSelection(-1, -1);
    }
  } else {
    int top = grid_.SelectionTop();
    // Example: with 5 rows, no selection top and current row 3, top is 3; with current row 0, top
    // is 1; the top is then cut to 5.
    if (top < 1) top = grid_.CurrentRow() >= 1 ? grid_.CurrentRow() : 1;
    top = std::min(top, rows);
    const int bottom =
        kind_ == SelectionKind::kSingleRow ? top : std::clamp(grid_.SelectionBottom(), top, rows);
    int current = grid_.CurrentRow();
    if (current < top || current > bottom) current = top;
    // NoUpdate moves the current index without touching the selection, which is set on the next
    // line.
    selection->setCurrentIndex(model_->index(current - 1, 0), QItemSelectionModel::NoUpdate);
    selection->select(
        QItemSelection(model_->index(top - 1, 0), model_->index(bottom - 1, cols - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid_.SetCurrentRow(current);
    grid_.SetSelection(top, bottom);
    view_.scrollTo(model_->index(current - 1, 0));
  }
  syncing_ = false;
  emit Synced();
}

}  // namespace sky::app
