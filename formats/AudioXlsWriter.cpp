/*
 * Builds an Excel worksheet from the audio grid: a title row, then one numeric row per grid row.
 * SaveXlsAudio converts the whole sheet before calling WriteFileAtomic. A conversion error
 * therefore throws before any file is touched.
 */
#include "formats/AudioXlsWriter.h"

#include "data/AudioTable.h"
#include "data/FileIO.h"
#include "data/TextHelpers.h"
#include "formats/XlsBiff5Writer.h"

namespace sky {
namespace {

XlsCell Number(int row, int col, double value) {
  XlsCell cell;
  cell.row = row;
  cell.col = col;
  cell.number = value;
  return cell;
}

XlsCell Text(int row, int col, std::string text) {
  XlsCell cell;
  cell.row = row;
  cell.col = col;
  cell.kind = XlsCell::Kind::Text;
  cell.text = std::move(text);
  return cell;
}

}  // namespace

XlsSheet AudioXlsSheet(const StringGrid& grid) {
  XlsSheet sheet;
  sheet.name = "Kestrix Audio";
  const char* const titles[aucol::kCount] = {"m/s", "Hertz", "T On", "T Off"};
  for (int c = 0; c < aucol::kCount; ++c) sheet.cells.push_back(Text(0, c, titles[c]));
  // Sheet rows match grid rows one to one, so a reimport finds each climb rate in the same row
  // number it came from.
  for (int row = 1; row < grid.RowCount(); ++row) {
    sheet.cells.push_back(Number(row, aucol::kRate, ParseNumber(grid.Cell(aucol::kRate, row))));
    for (int c = aucol::kHertz; c <= aucol::kTOff; ++c)
      sheet.cells.push_back(Number(row, c, static_cast<double>(AudioGridValue(grid, c, row))));
  }
  return sheet;
}

void SaveXlsAudio(const StringGrid& grid, const std::string& path) {
  WriteFileAtomic(path, Biff5XlsFile(AudioXlsSheet(grid)));
}

}  // namespace sky
