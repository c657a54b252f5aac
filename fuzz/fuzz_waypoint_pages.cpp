// Decoding two downloaded waypoint pages on arbitrary bytes, then building the upload images
// from the decoded grid: the first byte times 32 is where the input splits into the two pages
// (128 gives a whole first page).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/MemoryStream.h"
#include "data/StringGrid.h"
#include "data/WaypointGrid.h"
#include "data/WaypointPageImages.h"

namespace {

bool IsCoordinateText(const std::string& text) {
  if (text == "NAN" || text == "INF") return true;
  const auto dot = text.find('.');
  return dot != std::string::npos && dot >= 2 && text.size() == dot + 7;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = std::min<std::size_t>(bytes.size(), data[0] * 32u);
  sky::MemoryStream first(bytes.substr(0, split)), second(bytes.substr(split));
  sky::StringGrid grid;
  sky::DecodeWaypointPages(grid, first, second);

  const int rows = grid.RowCount() - 1;
  Check(rows >= 0 && rows <= 2 * sky::kRecordsPerPage);
  Check(static_cast<std::size_t>(rows) * sky::kWaypointRecordSize <= bytes.size());
  Check(grid.ColCount() == sky::wpcol::kCount);
  for (int r = 1; r <= rows; ++r) {
    Check(grid.Cell(sky::wpcol::kNumber, r) == std::to_string(r));
    Check(grid.Cell(sky::wpcol::kName, r).size() == sky::kWaypointNameSize);
    Check(grid.Cell(sky::wpcol::kComment, r).size() == sky::kWaypointCommentSize);
    Check(IsCoordinateText(grid.Cell(sky::wpcol::kLat, r)));
    Check(IsCoordinateText(grid.Cell(sky::wpcol::kLon, r)));
    const std::string& ns = grid.Cell(sky::wpcol::kLatHemisphere, r);
    Check(ns == "N" || ns == "S");
  }

  // A decoded list that passes the checks goes back onto pages of at most 93 records and
  // decodes to as many rows.
  sky::WaypointPageImages images = sky::UserUploadImages(grid);
  if (images.Ok()) {
    Check(images.First.Size() % sky::kWaypointRecordSize == 0);
    Check(images.First.Size() <= sky::kRecordsPerPage * sky::kWaypointRecordSize);
    Check(images.Second.Size() <= sky::kRecordsPerPage * sky::kWaypointRecordSize);
    sky::StringGrid again;
    sky::DecodeWaypointPages(again, images.First, images.Second);
    Check(again.RowCount() == grid.RowCount());
  }
  const sky::WaypointPageImages competition = sky::CompetitionUploadImages(grid, "012345", "4711");
  if (competition.Ok())
    Check(competition.Second.Size() <= sky::kRecordsPerPage * sky::kWaypointRecordSize);
  return 0;
}
