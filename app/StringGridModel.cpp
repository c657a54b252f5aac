/*
 * Adapts a StringGrid to Qt's table model. Grid row 0 and column 0 are headers, so model
 * coordinates are grid coordinates less one. A listener installed in the grid turns single-cell
 * changes into dataChanged or header signals, and whole-grid changes into a model reset. In-place
 * edits are accepted only in the editable columns. They are stored as UTF-8 and reported through
 * cellEdited.
 */
#include "StringGridModel.h"

#include "app/ShownText.h"

namespace sky::app {

StringGridModel::StringGridModel(sky::StringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
  grid_.SetListener({[this](int col, int row) {
                       // Grid cell (col 2, row 3) maps to model index (row 2, column 1).
                       const QModelIndex cell = index(row - 1, col - 1);
                       if (cell.isValid()) {
                         emit dataChanged(cell, cell);
                       } else if (row == 0 || col == 0) {
                         emit headerDataChanged(row == 0 ? Qt::Horizontal : Qt::Vertical, 0,
                                                row == 0 ? columnCount() - 1 : rowCount() - 1);
                       }
                     },
                     [this] {
                       beginResetModel();
                       endResetModel();
                     }});
}

// Removes the listener so the grid never calls back into a destroyed model.
StringGridModel::~StringGridModel() { grid_.SetListener({}); }

int StringGridModel::rowCount(const QModelIndex& parent) const {
  // The grid's count includes its title row: 1 grid row gives 0 model rows, and the max keeps an
  // empty grid at 0.
  return parent.isValid() ? 0 : std::max(grid_.RowCount() - 1, 0);
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(grid_.ColCount() - 1, 0);
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return ShownText(grid_.Cell(gridColumn(index), gridRow(index)));
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  const std::string& text =
      orientation == Qt::Horizontal ? grid_.Cell(section + 1, 0) : grid_.Cell(0, section + 1);
  return ShownText(text);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && editable_.count(gridColumn(index))) f |= Qt::ItemIsEditable;
  return f;
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !editable_.count(gridColumn(index))) return false;
  // A cell is one line: line breaks typed or pasted into it are dropped.
  QString text = value.toString();
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  const int col = gridColumn(index), row = gridRow(index);
  // A cell left as it is shown keeps its bytes (a Latin-1 name stays Latin-1).
  if (ShownText(grid_.Cell(col, row)) == text) return true;
  const std::string bytes = TextBytes(text);
  grid_.SetCell(col, row, bytes);
  emit cellEdited(col, row);
  return true;
}

}  // namespace sky::app
