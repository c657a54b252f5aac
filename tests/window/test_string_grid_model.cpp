// The table model that shows a list grid: headers from the fixed row and
// column, one reset per update bracket, in-place edits without line breaks.
#include <QSignalSpy>
#include <QTest>

#include "app/StringGridModel.h"
#include "data/GridOperations.h"

using sky::StringGrid;
using sky::app::StringGridModel;

class StringGridModelTest : public QObject {
  Q_OBJECT

 private slots:
  void showsDataRowsWithFixedRowAndColumnAsHeaders();
  void announcesCellsAtOnceAndBracketsOnce();
  void editsOnlyChosenColumnsAndDropsLineBreaks();
  void latin1CellShownAsItReadsAndKeptWhenLeftAsShown();
};

namespace {
StringGrid SampleGrid() {
  StringGrid grid(3, 3);
  grid.SetRowText(0, "\nName\nAlt\n");
  grid.SetRowText(1, "1\nALPHA\n1200\n");
  grid.SetRowText(2, "2\nBRAVO\n-12\n");
  return grid;
}
}  // namespace

void StringGridModelTest::showsDataRowsWithFixedRowAndColumnAsHeaders() {
  StringGrid grid = SampleGrid();
  StringGridModel model(grid);
  QCOMPARE(model.rowCount(), 2);
  QCOMPARE(model.columnCount(), 2);
  QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Name"));
  QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString("2"));
  QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QString("-12"));
  grid.SetCell(1, 1, "\xC3\xA9tang");  // UTF-8 bytes show as their character
  QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString::fromUtf8("étang"));
}

void StringGridModelTest::announcesCellsAtOnceAndBracketsOnce() {
  StringGrid grid = SampleGrid();
  StringGridModel model(grid);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  grid.SetCell(2, 2, "15");
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
  sky::SortGridByColumn(grid, 1);
  sky::DeleteGridRow(grid, 1, true);  // one bracket for the delete, one for the numbers
  QCOMPARE(resets.count(), 3);
  QCOMPARE(model.rowCount(), 1);
  QCOMPARE(changed.count(), 1);
}

void StringGridModelTest::editsOnlyChosenColumnsAndDropsLineBreaks() {
  StringGrid grid = SampleGrid();
  StringGridModel model(grid);
  model.setEditableColumns({1});
  QSignalSpy edited(&model, &StringGridModel::cellEdited);
  QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
  QVERIFY(!model.setData(model.index(0, 1), "900", Qt::EditRole));
  QCOMPARE(grid.Cell(2, 1), std::string("1200"));
  QVERIFY(model.setData(model.index(0, 0), "CHA\r\nRLY", Qt::EditRole));
  QCOMPARE(grid.Cell(1, 1), std::string("CHARLY"));
  QCOMPARE(edited.count(), 1);
  QVERIFY(model.setData(model.index(0, 0), "CHARLY", Qt::EditRole));  // same text: no edit
  QCOMPARE(edited.count(), 1);
}

void StringGridModelTest::latin1CellShownAsItReadsAndKeptWhenLeftAsShown() {
  StringGrid grid = SampleGrid();
  StringGridModel model(grid);
  model.setEditableColumns({1});
  QSignalSpy edited(&model, &StringGridModel::cellEdited);
  grid.SetCell(1, 1,
               "FRAN\xE7"
               "AISE");  // a Latin-1 byte from a file
  const QVariant shown = model.data(model.index(0, 0), Qt::DisplayRole);
  QCOMPARE(shown.toString(), QString::fromUtf8("FRAN\xC3\xA7"
                                               "AISE"));
  QCOMPARE(model.data(model.index(0, 0), Qt::EditRole), shown);
  // An edit that ends with the text as shown keeps the file's bytes.
  QVERIFY(model.setData(model.index(0, 0), shown, Qt::EditRole));
  QCOMPARE(grid.Cell(1, 1), std::string("FRAN\xE7"
                                        "AISE"));
  QCOMPARE(edited.count(), 0);
  // A real change is stored as typed, in UTF-8.
  QVERIFY(model.setData(model.index(0, 0), QString::fromUtf8("GAR\xC3\xA7ON"), Qt::EditRole));
  QCOMPARE(grid.Cell(1, 1), std::string("GAR\xC3\xA7ON"));
  QCOMPARE(edited.count(), 1);
}

QTEST_MAIN(StringGridModelTest)
#include "test_string_grid_model.moc"
