/*
 * Converts between a waypoint grid row and the editor's text fields. WaypointFieldsFromRow splits
 * a row's cells into the fields of the chosen coordinate format and altitude unit.
 * StoreWaypointFields runs its checks in a fixed order, returns the first refusal, and then builds
 * the cells, reusing the origin row's cell for every field still equal to what the editor showed.
 * Feet and metres conversions of whole inputs use integer arithmetic, so halves round exactly to
 * the even neighbour.
 */
#include "data/WaypointEntry.h"

#include <cmath>
#include <cstdint>

#include "data/Coordinates.h"
#include "data/NumberFormat.h"
#include "data/TextHelpers.h"

namespace sky {

namespace {

// Whole numbers below this magnitude are converted in exact integer steps.
constexpr double kExactLimit = 1e12;

// Any value other than the two split formats is treated as decimal degrees, so later code only has
// to handle three cases.
int NormalFormat(int coordFmt) {
  return coordFmt == kCoordDegMin || coordFmt == kCoordDegMinSec ? coordFmt : kCoordDecimal;
}

bool KnownUnits(int units) { return units == kUnitsMetres || units == kUnitsFeet; }

// The text without the characters up to code 32 around it (what the numeric
// syntax ignores).
std::string_view Stripped(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// Digits only, after an optional sign.
bool IsWhole(std::string_view text) {
  // Strips the same characters as the numeric syntax, so " 12 " counts as whole, while "1.0", "+"
  // and "" do not.
  std::string_view t = Stripped(text);
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// Looks only at the first non-ignored character, so the sign inside "1e-5" does not count.
bool HasSign(std::string_view text) {
  const std::string_view t = Stripped(text);
  return !t.empty() && (t.front() == '+' || t.front() == '-');
}

// Drops every carriage return and line feed wherever it stands: "AB\r\nC" becomes "ABC".
std::string OneLine(std::string_view text) { return RemoveChar(RemoveChar(text, '\r'), '\n'); }

// Folds only a-z; bytes above 127 are left as they are.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Truncates toward zero; callers pass values that are already whole and small enough for long
// long.
std::string WholeText(double value) { return std::to_string(static_cast<long long>(value)); }

// a * num / den for a whole a, rounded half to even, in integers.
double ScaleExact(double a, std::int64_t num, std::int64_t den) {
  // Worked example, 625 ft: n = 625 x 381 = 238125, q = 190, remainder 625, so r2 = 1250 equals
  // den; q is even, so the result stays 190.
  const bool negative = a < 0;
  // Callers keep |a| below 1e12, so a x 1250 stays far below 2^63 and the product cannot overflow.
  const std::int64_t n = static_cast<std::int64_t>(std::fabs(a)) * num;
  std::int64_t q = n / den;
  const std::int64_t r2 = 2 * (n % den);
  if (r2 > den || (r2 == den && q % 2 != 0)) ++q;
  return static_cast<double>(negative ? -q : q);
}

// The 1e12 bound keeps ScaleExact's products within 64 bits; fractional or larger values take the
// floating-point path.
bool ExactlyWhole(double v) { return std::fabs(v) < kExactLimit && v == std::trunc(v); }

// The fields of one axis, in the current format.
struct AxisFields {
  // This refers to the entered CoordFields, so an AxisFields must not outlive the WaypointFields
  // it was built from.
  const CoordFields& Fields;
  WaypointField Deg, Min, Sec, Hemi;
};

// The first field of an axis that is not a number of its kind.
std::optional<WaypointField> NotNumeric(const AxisFields& a, int fmt) {
  // Decimal format checks only the degrees; degrees-minutes wants whole degrees and numeric
  // minutes; degrees-minutes-seconds wants whole degrees and minutes and numeric seconds. Fields
  // the format hides are never examined.
  if (fmt == kCoordDecimal) {
    if (!IsNumeric(a.Fields.Deg)) return a.Deg;
    return std::nullopt;
  }
  if (!IsWhole(a.Fields.Deg)) return a.Deg;
  if (fmt == kCoordDegMin) {
    if (!IsNumeric(a.Fields.Min)) return a.Min;
    return std::nullopt;
  }
  if (!IsWhole(a.Fields.Min)) return a.Min;
  if (!IsNumeric(a.Fields.Sec)) return a.Sec;
  return std::nullopt;
}

std::optional<WaypointField> Signed(const AxisFields& a, int fmt) {
  // A negative cell that SplitAxis showed with a minus on the degrees is refused here unless the
  // pilot removes the sign.
  if (HasSign(a.Fields.Deg)) return a.Deg;
  if (fmt != kCoordDecimal && HasSign(a.Fields.Min)) return a.Min;
  if (fmt == kCoordDegMinSec && HasSign(a.Fields.Sec)) return a.Sec;
  return std::nullopt;
}

std::optional<WaypointField> Over60(const AxisFields& a, int fmt) {
  // Runs only after NotNumeric has passed, so ParseNumber cannot throw; exactly 60 is still
  // accepted.
  if (fmt != kCoordDecimal && ParseNumber(a.Fields.Min) > 60) return a.Min;
  if (fmt == kCoordDegMinSec && ParseNumber(a.Fields.Sec) > 60) return a.Sec;
  return std::nullopt;
}

// The axis's cell: the origin's when its numbers were left as shown, else the
// degrees the fields give. Empty, with the refusal's message, when the value
// is negative or exceeds `limit`.
std::string CoordCell(const AxisFields& a, int fmt, double limit, const char* overLimit,
                      const CoordFields* shown, const std::string* originCell,
                      const char*& refusal) {
  // The axis counts as one field: degrees, minutes and seconds must all equal what was shown.
  // originCell is set whenever shown is, because both come from the same origin.
  if (shown != nullptr && a.Fields.Deg == shown->Deg && a.Fields.Min == shown->Min &&
      a.Fields.Sec == shown->Sec && IsNumeric(*originCell)) {
    const double v = ParseNumber(*originCell);
    // Both checks can fire; the over-limit message wins because it is assigned last.
    if (v < 0) refusal = kWaypointSigned;
    if (v > limit) refusal = overLimit;
    return refusal == nullptr ? *originCell : std::string();
  }
  // The fields were already checked as numbers. Example in degrees-minutes: 45 and 30.5 give 45 +
  // 30.5 / 60 = 45.508333...
  double v = ParseNumber(a.Fields.Deg);
  if (fmt != kCoordDecimal) v += ParseNumber(a.Fields.Min) / 60.0;
  if (fmt == kCoordDegMinSec) v += ParseNumber(a.Fields.Sec) / 3600.0;
  // The limit + 1 pre-check avoids formatting huge values; the final test parses the formatted
  // text, so the value is judged as it will be stored.
  if (v <= limit + 1) {
    std::string cell = FormatPattern("00.000000", v);
    if (ParseNumber(cell) <= limit) return cell;
  }
  refusal = overLimit;
  return {};
}

// A whole number of metres from a field in the altitude unit.
double FieldMetres(const std::string& field, int units) {
  // The field was checked as numeric before this is called; feet use the exact whole-number path
  // when they can.
  const double v = ParseNumber(field);
  return units == kUnitsFeet ? FeetToWholeMetres(v) : RoundHalfEven(v);
}

}  // namespace

// NaN and infinities pass through unchanged. Examples: 2.5 has floor 2 and diff 0.5, and 2 is
// even, so it gives 2; 3.5 gives 4.
double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double down = std::floor(value);
  const double diff = value - down;
  if (diff > 0.5) return down + 1;
  if (diff < 0.5) return down;
  // Works for negatives too: -2.5 has floor -3 and fmod(-3, 2) = -1, so it returns -2.
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// Whole feet below 1e12 are scaled by 381/1250 in integers: 100 ft gives 38100 / 1250 = 30.48,
// which becomes 30 m.
double FeetToWholeMetres(double feet) {
  if (ExactlyWhole(feet)) return ScaleExact(feet, 381, 1250);
  return RoundHalfEven(feet * 0.3048);
}

// 1250/381 is the exact inverse: 100 m gives 125000 / 381 = 328.08, which becomes 328 ft.
double MetresToWholeFeet(double metres) {
  if (ExactlyWhole(metres)) return ScaleExact(metres, 1250, 381);
  return RoundHalfEven(metres / 0.3048);
}

const std::vector<std::string>& WaypointSymbols() {
  static const std::vector<std::string> kSymbols = {" ", "A", "0", "1", "2", "3",
                                                    "4", "5", "6", "7", "8", "9"};
  return kSymbols;
}

namespace {

// In decimal format the cell is shown as it stands. In the split formats a non-numeric cell leaves
// the number fields empty, and NotNumeric refuses them on store.
CoordFields SplitAxis(const std::string& cell, const std::string& hemi, int kind, int fmt) {
  CoordFields f;
  f.Hemi = hemi;
  if (fmt == kCoordDecimal) {
    f.Deg = cell;
    return f;
  }
  if (!IsNumeric(cell)) return f;
  const double v = ParseNumber(cell);
  // A negative cell's minus is put in front of the degrees, which Signed refuses on store.
  const std::string sign = v < 0 ? "-" : "";
  if (fmt == kCoordDegMin) {
    const CoordDM dm = SplitCoordDM(kind, v);
    f.Deg = sign + dm.Deg;
    f.Min = dm.Min;
  } else {
    const CoordDMS dms = SplitCoordDMS(kind, v);
    f.Deg = sign + dms.Deg;
    f.Min = dms.Min;
    f.Sec = dms.Sec;
  }
  return f;
}

// A distance cell as a whole number in the altitude unit; empty when the
// cell is no number.
std::string DistanceField(const std::string& cell, int units) {
  // Gives empty for a non-number or for a magnitude of 1e12 and up, so WholeText never sees a
  // value beyond long long.
  if (!IsNumeric(cell)) return "";
  const double v = ParseNumber(cell);
  if (!(std::fabs(v) < kExactLimit)) return "";
  return WholeText(units == kUnitsFeet ? MetresToWholeFeet(v) : RoundHalfEven(v));
}

}  // namespace

// The name, kind, comment and hemisphere letters are copied as the cells hold them; only the
// altitude, radius and near distance are converted.
WaypointFields WaypointFieldsFromRow(const WaypointRow& row, int coordFmt, int units) {
  const int fmt = NormalFormat(coordFmt);
  WaypointFields f;
  f.Name = row.Name;
  f.Lat = SplitAxis(row.Lat, row.LatHemi, kLatitude, fmt);
  f.Lon = SplitAxis(row.Lon, row.LonHemi, kLongitude, fmt);
  f.Alt = row.Alt;
  // With metres or an unknown unit, the altitude text is the cell itself, decimals included. In
  // feet, 1000 m gives 1250000 / 381 = 3280.8, shown as 3281.
  if (units == kUnitsFeet && IsNumeric(row.Alt)) {
    const double v = ParseNumber(row.Alt);
    if (std::fabs(v) < kExactLimit) f.Alt = WholeText(MetresToWholeFeet(v));
  }
  f.Kind = row.Kind;
  f.Radius = DistanceField(row.Radius, units);
  f.Near = DistanceField(row.Near, units);
  f.Comment = row.Comment;
  return f;
}

std::optional<std::pair<int, int>> DefaultRadiusNear(int units) {
  // 1312 and 328 are MetresToWholeFeet of 400 and 100.
  if (units == kUnitsMetres) return std::pair{400, 100};
  if (units == kUnitsFeet) return std::pair{1312, 328};
  return std::nullopt;
}

namespace {

// The altitude, radius or near distance cell: the origin's, whole or not, when
// the field was left as shown and the cell is a number; else the field in
// whole metres. nullopt when the value lies outside lo..hi.
std::optional<std::string> MetresCell(const std::string& field, const std::string* shown,
                                      const std::string* originCell, int units, double lo,
                                      double hi) {
  // Compared with the shown text, so an untouched field keeps a cell with decimals or beyond the
  // spin box's limits; the range is still checked on the origin's value.
  if (shown != nullptr && field == *shown && IsNumeric(*originCell)) {
    const double v = ParseNumber(*originCell);
    if (v < lo || v > hi) return std::nullopt;
    return *originCell;
  }
  const double m = FieldMetres(field, units);
  // The negated test also refuses a result that is not a number.
  if (!(m >= lo && m <= hi)) return std::nullopt;
  return WholeText(m);
}

// A refusal leaves Accepted false and Row default-constructed.
WaypointEntry Refuse(const char* message, WaypointField field) {
  WaypointEntry e;
  e.Message = message;
  e.Field = field;
  return e;
}

}  // namespace

WaypointEntry StoreWaypointFields(const WaypointFields& entered, int coordFmt, int units,
                                  const std::optional<WaypointOrigin>& origin) {
  // shown and from are either both set or both null; later lines dereference from after testing
  // only shown.
  const int fmt = NormalFormat(coordFmt);
  const WaypointRow* from = origin ? &origin->Row : nullptr;
  const WaypointFields* shown = origin ? &origin->Shown : nullptr;
  const AxisFields lat{entered.Lat, WaypointField::LatDeg, WaypointField::LatMin,
                       WaypointField::LatSec, WaypointField::LatHemi};
  const AxisFields lon{entered.Lon, WaypointField::LonDeg, WaypointField::LonMin,
                       WaypointField::LonSec, WaypointField::LonHemi};

  // Line breaks are dropped before the blank test, so "\r\n  " counts as empty.
  if (TrimBlanks(OneLine(entered.Name)).empty())
    return Refuse(kWaypointNameEmpty, WaypointField::Name);
  // The checks run in the documented order, and later ones rely on earlier ones: Over60, CoordCell
  // and MetresCell parse fields without guarding against ParseNumber throwing.
  if (auto f = NotNumeric(lat, fmt)) return Refuse(kWaypointNotNumeric, *f);
  if (auto f = NotNumeric(lon, fmt)) return Refuse(kWaypointNotNumeric, *f);
  if (!IsNumeric(entered.Alt)) return Refuse(kWaypointNotNumeric, WaypointField::Alt);
  // Radius and near distance must be whole in the altitude unit; the altitude may carry decimals.
  if (!IsWhole(entered.Radius)) return Refuse(kWaypointNotNumeric, WaypointField::Radius);
  if (!IsWhole(entered.Near)) return Refuse(kWaypointNotNumeric, WaypointField::Near);
  // The letters are compared exactly, so "n" or " N" is refused.
  if (entered.Lat.Hemi != "N" && entered.Lat.Hemi != "S")
    return Refuse(kWaypointLettersInvalid, WaypointField::LatHemi);
  if (entered.Lon.Hemi != "E" && entered.Lon.Hemi != "W")
    return Refuse(kWaypointLettersInvalid, WaypointField::LonHemi);
  if (auto f = Signed(lat, fmt)) return Refuse(kWaypointSigned, *f);
  if (auto f = Signed(lon, fmt)) return Refuse(kWaypointSigned, *f);
  if (auto f = Over60(lat, fmt)) return Refuse(kWaypointMinutesOver60, *f);
  if (auto f = Over60(lon, fmt)) return Refuse(kWaypointMinutesOver60, *f);

  WaypointEntry e;
  WaypointRow& row = e.Row;
  // Shared by both CoordCell calls; it is still null before the longitude call because a set value
  // returns at once.
  const char* refusal = nullptr;
  row.Lat = CoordCell(lat, fmt, 90, kWaypointLatitudeOver90, shown ? &shown->Lat : nullptr,
                      from ? &from->Lat : nullptr, refusal);
  if (refusal != nullptr) return Refuse(refusal, WaypointField::LatDeg);
  row.Lon = CoordCell(lon, fmt, 180, kWaypointLongitudeOver180, shown ? &shown->Lon : nullptr,
                      from ? &from->Lon : nullptr, refusal);
  if (refusal != nullptr) return Refuse(refusal, WaypointField::LonDeg);
  row.LatHemi = entered.Lat.Hemi;
  row.LonHemi = entered.Lon.Hemi;

  // With an unknown unit and no origin, the altitude, radius and near cells keep whatever a
  // default WaypointRow holds.
  if (KnownUnits(units)) {
    const auto alt =
        MetresCell(entered.Alt, shown ? &shown->Alt : nullptr, from ? &from->Alt : nullptr, units,
                   kMinWaypointAltitude, kMaxWaypointAltitude);
    if (!alt) return Refuse(kWaypointAltitudeRange, WaypointField::Alt);
    const auto radius = MetresCell(entered.Radius, shown ? &shown->Radius : nullptr,
                                   from ? &from->Radius : nullptr, units, 0, kMaxWaypointDistance);
    if (!radius) return Refuse(kWaypointDistanceRange, WaypointField::Radius);
    const auto near = MetresCell(entered.Near, shown ? &shown->Near : nullptr,
                                 from ? &from->Near : nullptr, units, 0, kMaxWaypointDistance);
    if (!near) return Refuse(kWaypointDistanceRange, WaypointField::Near);
    row.Alt = *alt;
    row.Radius = *radius;
    row.Near = *near;
  } else if (from != nullptr) {
    row.Alt = from->Alt;
    row.Radius = from->Radius;
    row.Near = from->Near;
  }

  const bool nameKept = shown != nullptr && entered.Name == shown->Name;
  // An unchanged name keeps the origin's cell, padding and case included. A changed name is
  // upper-cased and padded to at least 6: "ab" becomes "AB    "; longer names are not cut.
  if (nameKept) {
    row.Name = from->Name;
  } else {
    row.Name = UpperAscii(OneLine(entered.Name));
    if (row.Name.size() < 6) row.Name.resize(6, ' ');
  }
  // The comment and kind follow the same kept-or-converted rule, so a kind the symbol choice lacks
  // survives when left alone.
  row.Comment = shown != nullptr && entered.Comment == shown->Comment ? from->Comment
                                                                      : OneLine(entered.Comment);
  row.Kind = shown != nullptr && entered.Kind == shown->Kind ? from->Kind : OneLine(entered.Kind);
  e.Accepted = true;
  return e;
}

}  // namespace sky
