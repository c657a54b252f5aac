// Decoding a downloaded route page from arbitrary bytes, then building the upload image from the
// decoded route: a route that can be uploaded decodes again to the same rows (but for the
// coordinates).
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/MemoryStream.h"
#include "data/RouteGrid.h"
#include "data/RouteImage.h"
#include "data/StringGrid.h"
#include "fuzz/GridFuzz.h"

using sky::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::MemoryStream page(std::string(reinterpret_cast<const char*>(data), size));
  sky::StringGrid grid;
  const std::string name = sky::DecodeRoutePage(page, grid);
  Check(grid.ColCount() == sky::rtcol::kCount && grid.RowCount() >= 2);
  // A decoded point always has its six name characters.
  const int points = sky::HasRoutePoints(grid) ? grid.RowCount() - 1 : 0;
  if (points == 0) Check(grid.RowCount() == 2 && grid.RowText(1) == std::string(16, '\n'));
  Check(points <= sky::kMaxRoutePoints);
  Check(points == 0 || sky::kRouteHeaderSize + points * sky::kWaypointRecordSize <= size);
  Check(name.size() <= sky::kRouteNameSize && (points > 0 || name.empty()));
  for (int r = 1; r <= points; ++r) {
    Check(grid.Cell(sky::rtcol::kNumber, r) == std::to_string(r));
    Check(grid.Cell(sky::rtcol::kName, r).size() == sky::kWaypointNameSize);
    Check(grid.Cell(sky::rtcol::kComment, r).size() == sky::kWaypointCommentSize);
    const std::string& code = grid.Cell(sky::rtcol::kStartGoal, r);
    Check(code.empty() || code == "E" || code == "X" || code == "L");
  }
  if (points == 0) return 0;

  sky::RouteImage image = sky::BuildRouteImage(grid, name);
  if (!image.Ok()) return 0;
  Check(image.Image.Size() == sky::kRouteHeaderSize + points * sky::kWaypointRecordSize);
  sky::StringGrid again;
  Check(sky::DecodeRoutePage(image.Image, again) == (name.empty() ? std::string(16, ' ') : name));
  Check(again.RowCount() == grid.RowCount());
  for (int r = 1; r <= points; ++r)
    for (int c = 0; c < sky::rtcol::kCount; ++c)
      // Coordinates go through float32 again; one that shows as 00.000000 may change its letter.
      // A kind code outside the table shows no symbol and goes back as the blank kind.
      if (c == sky::rtcol::kSymbol && grid.Cell(c, r).empty())
        Check(again.Cell(c, r) == " ");
      else if (c < sky::rtcol::kLat || c > sky::rtcol::kLonHemisphere)
        Check(again.Cell(c, r) == grid.Cell(c, r));
  return 0;
}
