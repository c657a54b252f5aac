// The waypoint editor's conversions on arbitrary rows and typed texts: a row
// from any file is shown, some fields are changed, and the entry is stored.
// Input: a byte for the coordinate format, one for the unit, then texts
// separated by NUL: ten row cells, then up to fourteen fields ("=" leaves a
// field as shown).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/TextHelpers.h"
#include "data/WaypointEntry.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string*> FieldList(sky::WaypointFields& f) {
  return {&f.Name,    &f.Lat.Deg,  &f.Lat.Min, &f.Lat.Sec, &f.Lat.Hemi, &f.Lon.Deg, &f.Lon.Min,
          &f.Lon.Sec, &f.Lon.Hemi, &f.Alt,     &f.Kind,    &f.Radius,   &f.Near,    &f.Comment};
}

bool InRange(const std::string& cell, double lo, double hi) {
  if (!sky::IsNumeric(cell)) return false;
  const double v = sky::ParseNumber(cell);
  return v >= lo && v <= hi;
}

// What an accepted row always holds.
void CheckAccepted(const sky::WaypointRow& row, int units) {
  Check(!sky::TrimBlanks(row.Name).empty());
  Check(InRange(row.Lat, 0, 90));
  Check(InRange(row.Lon, 0, 180));
  Check(row.LatHemi == "N" || row.LatHemi == "S");
  Check(row.LonHemi == "E" || row.LonHemi == "W");
  if (units == sky::kUnitsMetres || units == sky::kUnitsFeet) {
    Check(InRange(row.Alt, sky::kMinWaypointAltitude, sky::kMaxWaypointAltitude));
    Check(InRange(row.Radius, 0, sky::kMaxWaypointDistance));
    Check(InRange(row.Near, 0, sky::kMaxWaypointDistance));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int fmt = data[0] % 4;
  const int units = data[1] % 3;
  std::vector<std::string> pieces(1);
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  pieces.resize(24);
  const sky::WaypointRow row{pieces[0], pieces[1], pieces[2], pieces[3], pieces[4],
                             pieces[5], pieces[6], pieces[7], pieces[8], pieces[9]};

  const sky::WaypointFields shown = sky::WaypointFieldsFromRow(row, fmt, units);
  sky::WaypointFields entered = shown;
  const std::vector<std::string*> fields = FieldList(entered);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (pieces[10 + i] != "=") *fields[i] = pieces[10 + i];

  const sky::WaypointEntry fresh = sky::StoreWaypointFields(entered, fmt, units);
  if (fresh.Accepted) CheckAccepted(fresh.Row, units);
  Check(fresh.Accepted == fresh.Message.empty());

  const sky::WaypointEntry kept =
      sky::StoreWaypointFields(entered, fmt, units, sky::WaypointOrigin{row, shown});
  Check(kept.Accepted == kept.Message.empty());
  if (!kept.Accepted) return 0;
  CheckAccepted(kept.Row, units);
  if (entered == shown && (units == sky::kUnitsMetres || units == sky::kUnitsFeet)) {
    // Nothing changed: every cell but the letters is the row's own.
    sky::WaypointRow expected = row;
    expected.LatHemi = kept.Row.LatHemi;
    expected.LonHemi = kept.Row.LonHemi;
    Check(kept.Row == expected);
  }
  if (units == sky::kUnitsMetres || units == sky::kUnitsFeet) {
    // An accepted row shown and stored again unchanged comes back the same.
    const sky::WaypointFields again = sky::WaypointFieldsFromRow(kept.Row, fmt, units);
    const sky::WaypointEntry twice =
        sky::StoreWaypointFields(again, fmt, units, sky::WaypointOrigin{kept.Row, again});
    Check(twice.Accepted);
    Check(twice.Row == kept.Row);
  }
  return 0;
}
