/*
 * Reads and writes GPSDump waypoint files, which use a fixed-column layout. Every line that is
 * neither blank nor $FormatGEO is read by column position: name 1-6, latitude hemisphere 11 with
 * degrees, minutes and seconds after it, longitude hemisphere 28 likewise, altitude 42-47 and
 * comment from column 50. ReadCoordinate checks and converts each coordinate and refuses the line
 * through RefuseLine with a message quoting the faulty text. GpsDumpWptBytes writes the same
 * columns back from CheckWaypointRow's checked values, padding the degrees, minutes and seconds
 * with zeros.
 */
#include "formats/GpsDumpWpt.h"

#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/ShownText.h"
#include "data/TextHelpers.h"

namespace sky {
namespace {

constexpr std::string_view kWhat = "GPSDump waypoint file";
constexpr std::string_view kFormatLine = "$FormatGEO";
// The last column a waypoint line must reach: the end of the altitude.
constexpr std::size_t kMinLineLength = 47;

// Columns first..last (1-based, inclusive) of a line.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  // ParseWaypointLine calls this only after its 47-character check, and every range it asks for
  // ends by column 47.
  return line.substr(first - 1, last - first + 1);
}

// A whole number: blanks, then only digits.
bool ReadWhole(std::string_view text, int& value) {
  // An empty or all-blank text is refused. Trailing blanks and signs are also refused: " 7" gives
  // 7, but "7 " and "+7" fail.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  value = 0;
  for (char c : text.substr(first)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// One coordinate from its hemisphere column and its degree, minute and
// second columns.
void ReadCoordinate(std::string_view line, std::size_t line_number, int kind,
                    std::size_t hemisphere_col, std::size_t deg_first, std::size_t deg_last,
                    std::size_t min_first, std::size_t sec_first, std::string& cell,
                    std::string& hemisphere) {
  const bool latitude = kind == kLatitude;
  const std::string what = latitude ? "latitude" : "longitude";
  hemisphere = std::string(Columns(line, hemisphere_col, hemisphere_col));
  if (latitude ? hemisphere != "N" && hemisphere != "S" : hemisphere != "E" && hemisphere != "W")
    RefuseLine(kWhat, line_number,
               "column " + std::to_string(hemisphere_col) + " holds " + Quoted(hemisphere) +
                   ", not the " + what + "'s hemisphere (" + (latitude ? "N or S" : "E or W") +
                   ")");
  const std::string_view deg_text = Columns(line, deg_first, deg_last);
  // Minutes take two columns and seconds take five, as in "05.25".
  const std::string_view min_text = Columns(line, min_first, min_first + 1);
  const std::string_view sec_text = Columns(line, sec_first, sec_first + 4);
  int deg = 0;
  int min = 0;
  // Only the minutes are range-checked here. A ConversionError from CoordinateCell further down is
  // turned into a refusal naming this line.
  if (!ReadWhole(deg_text, deg) || !ReadWhole(min_text, min) || min >= 60 || !IsNumeric(sec_text))
    RefuseLine(kWhat, line_number,
               "the " + what + " " +
                   Quoted(std::string(deg_text) + " " + std::string(min_text) + " " +
                          std::string(sec_text)) +
                   " is not degrees, minutes and seconds");
  const double sec = ParseNumber(sec_text);
  // Writing the test negated also refuses a NaN. Exactly 60 seconds passes.
  if (!(sec >= 0.0 && sec <= 60.0))
    RefuseLine(kWhat, line_number,
               "the " + what + "'s seconds " + Quoted(sec_text) + " are not between 0 and 60");
  try {
    // For example, 45 30 15.00 gives 45 + 30/60 + 15/3600, which is about 45.504167.
    cell = CoordinateCell(kind, deg + min / 60.0 + sec / 3600.0);
  } catch (const ConversionError& e) {
    RefuseLine(kWhat, line_number, e.what());
  }
}

WaypointRow ParseWaypointLine(std::string_view line, std::size_t line_number) {
  if (line.size() < kMinLineLength)
    RefuseLine(kWhat, line_number,
               "the line is too short for a waypoint (" + std::to_string(line.size()) +
                   " characters; the altitude ends in column 47)");
  WaypointRow cells;
  cells.Name = std::string(Columns(line, 1, 6));
  // The latitude sits at hemisphere 11, degrees 13-14, minutes 16-17 and seconds 19-23. The
  // longitude below sits at hemisphere 28, degrees 30-32, minutes 34-35 and seconds 37-41.
  ReadCoordinate(line, line_number, kLatitude, 11, 13, 14, 16, 19, cells.Lat, cells.LatHemi);
  ReadCoordinate(line, line_number, kLongitude, 28, 30, 32, 34, 37, cells.Lon, cells.LonHemi);
  const std::string_view altitude = Columns(line, 42, 47);
  try {
    cells.Alt = AltitudeFromField(altitude);
  } catch (const ConversionError& e) {
    RefuseLine(kWhat, line_number,
               "the altitude " + Quoted(altitude) + " in columns 42-47: " + e.what());
  }
  // The comment starts at column 50, after the blanks in columns 48-49. A line of 48 or 49
  // characters has an empty comment.
  cells.Comment = line.size() > 49 ? std::string(line.substr(49)) : std::string();
  cells.Kind = kDefaultWaypointKind;
  cells.Radius = kDefaultWaypointRadius;
  cells.Near = kDefaultWaypointNear;
  return cells;
}

// Fills text on the left with `fill` to at least `width` characters.
std::string PadLeft(std::string text, std::size_t width, char fill) {
  // A longer text is returned as it is, never cut.
  if (text.size() < width) text.insert(0, width - text.size(), fill);
  return text;
}

}  // namespace

ParsedWaypoints ParseGpsDumpWpt(std::string_view bytes) {
  ParsedWaypoints parsed;
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The trimmed copy is used only to decide whether to skip the line; the untrimmed line is
    // parsed so the columns keep their places.
    const std::string trimmed = TrimBlanks(lines[i]);
    // A $FormatGEO line is skipped wherever it appears, not only on the first line.
    if (trimmed.empty() || trimmed == kFormatLine) continue;
    parsed.Add(ParseWaypointLine(lines[i], i + 1));
  }
  if (parsed.count == 0) throw FileError(std::string(kWhat) + ": the file holds no waypoints");
  return parsed;
}

WaypointImportResult ReadGpsDumpWpt(std::string_view bytes, StringGrid& grid, Prompter& prompter) {
  const ParsedWaypoints parsed = ParseGpsDumpWpt(bytes);
  return ImportWaypoints(grid, parsed, true, prompter);
}

WaypointImportResult LoadGpsDumpWpt(const std::string& fileName, StringGrid& grid,
                                    Prompter& prompter) {
  return ReadGpsDumpWpt(ReadWholeFile(fileName), grid, prompter);
}

std::string GpsDumpWptBytes(const StringGrid& grid) {
  CheckListNotEmpty(grid);
  std::string out = std::string(kFormatLine) + "\n";
  for (int r = 1; r < grid.RowCount(); ++r) {
    const CheckedWaypoint w = CheckWaypointRow(grid, r);
    std::string name = OnOneLine(grid.Cell(wpcol::kName, r));
    // Shorter names are padded with blanks and longer ones cut, so the hemisphere always lands in
    // column 11.
    name.resize(6, ' ');
    const CoordDMS lat = SplitCoordDMS(kLatitude, w.lat);
    const CoordDMS lon = SplitCoordDMS(kLongitude, w.lon);
    // Four blanks after the name put the latitude hemisphere at column 11 and the longitude
    // hemisphere at 28. The altitude, padded to 6, ends at column 47, and two blanks put the
    // comment at column 50, matching the reader. A 4-character seconds text such as 5.25 becomes
    // 05.25.
    out += name + "    " + w.latHemisphere + " " + PadLeft(lat.Deg, 2, '0') + " " +
           PadLeft(lat.Min, 2, '0') + " " + PadLeft(lat.Sec, 5, '0') + "    " + w.lonHemisphere +
           " " + PadLeft(lon.Deg, 3, '0') + " " + PadLeft(lon.Min, 2, '0') + " " +
           PadLeft(lon.Sec, 5, '0') + PadLeft(w.altitude, 6, ' ') + "  " +
           OnOneLine(grid.Cell(wpcol::kComment, r)) + "\n";
  }
  return out;
}

void SaveGpsDumpWpt(const StringGrid& grid, const std::string& fileName) {
  // The bytes are fully built before the write, so a refused row leaves the existing file
  // unchanged.
  WriteFileAtomic(fileName, GpsDumpWptBytes(grid));
}

}  // namespace sky
