#pragma once
// A StringGrid shown in a QTableView through a StringGridModel, with the
// grid's current row and selection kept the same as the view's, whichever
// side changed: a click in the view moves the grid's selection, and a
// handler that selects a row of the grid (or replaces the grid's rows) sees
// the view follow. The grid's cursor is always in a row while it has one.
//
// A single-row grid (SelectionKind::kSingleRow) is shown with only its
// current row selected, and keeps that row over a moment without rows (a
// table being refilled) instead of dropping it.
//
// With AfterReset::kNoSelection the view keeps no selection over a
// replacement of the grid's rows: a row is selected again only by SelectRow
// or ViewSelectionFromGrid (or in the view).
#include <QObject>
#include <memory>

#include "app/StringGridModel.h"
#include "data/StringGrid.h"

class QTableView;

namespace sky::app {

class GridViewSync : public QObject {
  Q_OBJECT

 public:
  enum class SelectionKind { kRowRange, kSingleRow };
  enum class AfterReset { kShowGridSelection, kNoSelection };

  // Gives the view a model of the grid; the grid and the view must outlive
  // this object.
  GridViewSync(StringGrid& grid, QTableView& view, SelectionKind kind = SelectionKind::kRowRange,
               AfterReset afterReset = AfterReset::kShowGridSelection);
  ~GridViewSync() override;

  StringGridModel& Model() { return *model_; }

  // Selects data row `row` (1-based) in the grid and in the view.
  void SelectRow(int row);
  // Shows the grid's current row and selection in the view (after a handler
  // changed them), brought within the rows present.
  void ViewSelectionFromGrid();

 signals:
  // The grid's selection was taken from the view, or shown in it.
  void Synced();

 private:
  void GridSelectionFromView();

  StringGrid& grid_;
  QTableView& view_;
  SelectionKind kind_;
  std::unique_ptr<StringGridModel> model_;
  bool syncing_ = false;
};

}  // namespace sky::app
