#include "formats/CompeGpsWpt.h"

#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/TextHelpers.h"

namespace sky {
namespace {

constexpr std::string_view kWhat = "CompeGPS waypoint file";
constexpr char kDegreeSign = '\xBA';

// Walks a waypoint line word by word; words are separated by blanks.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  // The next word, "" at the end of the line.
  std::string_view Next() {
    SkipBlanks();
    const std::size_t end = std::min(text_.find(' '), text_.size());
    const std::string_view word = text_.substr(0, end);
    text_.remove_prefix(end);
    return word;
  }
  // What follows the single character after the last word (the comment).
  std::string_view RestAfterSeparator() const { return text_.empty() ? text_ : text_.substr(1); }

 private:
  void SkipBlanks() {
    const std::size_t first = text_.find_first_not_of(' ');
    text_.remove_prefix(first == std::string_view::npos ? text_.size() : first);
  }
  std::string_view text_;
};

// "46.0294899313\xBAN": the coordinate cell and its hemisphere letter.
void ReadCoordinate(std::string_view word, int kind, std::size_t line, std::string& cell,
                    std::string& hemisphere) {
  const char* what = kind == kLatitude ? "latitude" : "longitude";
  const std::size_t sign = word.find(kDegreeSign);
  if (word.empty() || sign == std::string_view::npos)
    RefuseLine(kWhat, line, std::string("no ") + what + " with a degree sign");
  hemisphere = std::string(word.substr(sign + 1));
  const bool valid = kind == kLatitude ? hemisphere == "N" || hemisphere == "S"
                                       : hemisphere == "E" || hemisphere == "W";
  if (!valid)
    RefuseLine(kWhat, line,
               std::string("the ") + what + "'s hemisphere \"" + hemisphere + "\" is not " +
                   (kind == kLatitude ? "N or S" : "E or W"));
  try {
    cell = CoordinateCell(kind, StrToFloatAnySep(KeepNumberChars(word.substr(0, sign))));
  } catch (const ConversionError& e) {
    RefuseLine(kWhat, line,
               std::string("the ") + what + " \"" + std::string(word) + "\": " + e.what());
  }
}

WaypointRow ParseWaypointLine(std::string_view text, std::size_t line) {
  WaypointRow cells;
  Words words(text.substr(text[0] == 'W' ? 1 : 2));
  cells.Name = std::string(words.Next());
  const std::string_view format = words.Next();
  if (cells.Name.empty() || format.size() != 1)
    RefuseLine(kWhat, line, "not a waypoint line of the form \"W  name A latitude longitude ...\"");
  ReadCoordinate(words.Next(), kLatitude, line, cells.Lat, cells.LatHemi);
  ReadCoordinate(words.Next(), kLongitude, line, cells.Lon, cells.LonHemi);
  const std::string_view date = words.Next();
  const std::string_view time = words.Next();
  const std::string_view altitude = words.Next();
  if (date.empty() || time.empty() || altitude.empty())
    RefuseLine(kWhat, line, "the date, time or altitude is missing");
  try {
    cells.Alt = AltitudeFromField(altitude);
  } catch (const ConversionError& e) {
    RefuseLine(kWhat, line,
               std::string("the altitude \"") + std::string(altitude) + "\": " + e.what());
  }
  cells.Comment = std::string(words.RestAfterSeparator());
  cells.Kind = kDefaultWaypointKind;
  cells.Radius = kDefaultWaypointRadius;
  cells.Near = kDefaultWaypointNear;
  return cells;
}

}  // namespace

ParsedWaypoints ParseCompeGpsWpt(std::string_view bytes) {
  ParsedWaypoints parsed;
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i];
    if (text.starts_with('U') && TrimBlanks(text.substr(1)) != "1")
      RefuseLine(kWhat, i + 1,
                 "the coordinates are not latitude and longitude in degrees (\"U  1\"); convert "
                 "the file to degrees first");
    if (text.starts_with('W') || text.starts_with(" W")) parsed.Add(ParseWaypointLine(text, i + 1));
  }
  if (parsed.count == 0) throw FileError(std::string(kWhat) + ": the file holds no waypoints");
  return parsed;
}

WaypointImportResult ReadCompeGpsWpt(std::string_view bytes, StringGrid& grid, Prompter& prompter) {
  const ParsedWaypoints parsed = ParseCompeGpsWpt(bytes);
  return ImportWaypoints(grid, parsed, false, prompter);
}

WaypointImportResult LoadCompeGpsWpt(const std::string& fileName, StringGrid& grid,
                                     Prompter& prompter) {
  return ReadCompeGpsWpt(ReadWholeFile(fileName), grid, prompter);
}

std::string CompeGpsWptBytes(const StringGrid& grid) {
  CheckListNotEmpty(grid);
  std::string out = "G  WGS 84\nU  1\n";
  for (int r = 1; r < grid.RowCount(); ++r) {
    const CheckedWaypoint w = CheckWaypointRow(grid, r);
    std::string name = OnOneLine(TrimBlanks(grid.Cell(wpcol::kName, r)));
    if (name.empty())
      throw FileError("Waypoint " + std::to_string(r) +
                      " has no name; a CompeGPS file needs one for every waypoint");
    for (char& c : name)
      if (c == ' ') c = '_';
    out += "W  " + name + " A " + NumberText(grid.Cell(wpcol::kLat, r)) + kDegreeSign +
           w.latHemisphere + " " + NumberText(grid.Cell(wpcol::kLon, r)) + kDegreeSign +
           w.lonHemisphere + " 01-MAR-00 00:00:00 " + w.altitude + ".000000 " +
           OnOneLine(grid.Cell(wpcol::kComment, r)) + "\n";
    out += "w Waypoint,0,-1.0,16777215,255,1,7,,0.0,\n";
  }
  return out;
}

void SaveCompeGpsWpt(const StringGrid& grid, const std::string& fileName) {
  WriteFileAtomic(fileName, CompeGpsWptBytes(grid));
}

}  // namespace sky
