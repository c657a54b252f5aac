#pragma once
// Shows a StringGrid in a QTableView without copying it: the grid's title row
// becomes the horizontal header, its number column the vertical header, and
// its data rows and columns the model's rows and columns. The grid must
// outlive the model.
#include <QAbstractTableModel>
#include <set>

#include "data/StringGrid.h"

namespace sky::app {

class StringGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit StringGridModel(sky::StringGrid& grid, QObject* parent = nullptr);
  ~StringGridModel() override;

  // Grid columns (1-based, as in the grid) the user may edit in place.
  void setEditableColumns(std::set<int> columns) { editable_ = std::move(columns); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Grid coordinates of a model index and back.
  static int gridRow(const QModelIndex& index) { return index.row() + 1; }
  static int gridColumn(const QModelIndex& index) { return index.column() + 1; }

 signals:
  // The user changed a cell in place (grid coordinates).
  void cellEdited(int col, int row);

 private:
  sky::StringGrid& grid_;
  std::set<int> editable_;
};

}  // namespace sky::app
