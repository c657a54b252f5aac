#include "formats/CompeGpsLines.h"

#include <algorithm>

#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/NumberFormat.h"
#include "data/ShownText.h"
#include "data/TextHelpers.h"
#include "data/Utf8.h"
#include "formats/WaypointRows.h"

namespace sky {
namespace {

// Walks a line word by word; words are separated by blanks.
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
  // What has not been walked yet.
  std::string_view Rest() const { return text_; }
  // What follows the single character after the last word (the comment).
  std::string_view RestAfterSeparator() const { return text_.empty() ? text_ : text_.substr(1); }

 private:
  void SkipBlanks() {
    const std::size_t first = text_.find_first_not_of(' ');
    text_.remove_prefix(first == std::string_view::npos ? text_.size() : first);
  }
  std::string_view text_;
};

// One piece of a name or word: a well-formed UTF-8 sequence (a letter, an
// ASCII byte), or else a single byte.
struct Piece {
  std::size_t length = 0;
  bool degreeSign = false;  // the UTF-8 "\xC2\xBA", or a 0xBA that is no part of a letter
};

Piece PieceAt(std::string_view text, std::size_t at) {
  const Utf8Char c = DecodeUtf8At(text, at);
  if (c.length == 0) return {1, text[at] == kCompeGpsDegreeSign};
  return {c.length, c.code == 0xBA};
}

// Where the first degree sign of a word stands and how many bytes it takes;
// a 0xBA inside a UTF-8 letter ("\xC3\xBA", "\xD0\xBA", ...) is none.
struct DegreeSign {
  std::size_t at = std::string_view::npos;
  std::size_t length = 0;
};

DegreeSign FindDegreeSign(std::string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    const Piece piece = PieceAt(word, i);
    if (piece.degreeSign) return {i, piece.length};
    i += piece.length;
  }
  return {};
}

// Digits, possibly with decimal marks and a sign, as a coordinate is written.
bool IsNumberText(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' && c != ',' && c != '+' && c != '-') {
      return false;
    }
  }
  return digit;
}

// "46.5\xBAN" or "46.5\xC2\xBAS": a number, a degree sign, N or S.
bool IsLatitudeWord(std::string_view word) {
  const DegreeSign sign = FindDegreeSign(word);
  if (sign.at == std::string_view::npos) return false;
  const std::string_view letter = word.substr(sign.at + sign.length);
  return (letter == "N" || letter == "S") && IsNumberText(word.substr(0, sign.at));
}

// Where the latitude of a point line starts: at the first word that is a
// latitude (IsLatitudeWord), which no word of a name forms, whatever letters
// it holds. A line without one falls back to the first word with a degree
// sign, so that ReadCoordinate names what is wrong with it; npos when no word
// has a degree sign either.
std::size_t LatitudeStart(std::string_view body) {
  std::size_t withDegreeSign = std::string_view::npos;
  std::size_t start = body.find_first_not_of(' ');
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(body.find(' ', start), body.size());
    const std::string_view word = body.substr(start, end - start);
    if (IsLatitudeWord(word)) return start;
    if (withDegreeSign == std::string_view::npos &&
        FindDegreeSign(word).at != std::string_view::npos)
      withDegreeSign = start;
    start = body.find_first_not_of(' ', end);
  }
  return withDegreeSign;
}

// "46.0294899313\xBAN": the coordinate's magnitude and its hemisphere letter.
void ReadCoordinate(std::string_view word, int kind, std::string_view what, std::size_t line,
                    double& magnitude, std::string& hemisphere) {
  const char* axis = kind == kLatitude ? "latitude" : "longitude";
  const DegreeSign sign = FindDegreeSign(word);
  if (sign.at == std::string_view::npos)
    RefuseLine(what, line, std::string("no ") + axis + " with a degree sign");
  hemisphere = std::string(word.substr(sign.at + sign.length));
  const bool valid = kind == kLatitude ? hemisphere == "N" || hemisphere == "S"
                                       : hemisphere == "E" || hemisphere == "W";
  if (!valid)
    RefuseLine(what, line,
               std::string("the ") + axis + "'s hemisphere " + Quoted(hemisphere) + " is not " +
                   (kind == kLatitude ? "N or S" : "E or W"));
  try {
    magnitude = StrToFloatAnySep(KeepNumberChars(word.substr(0, sign.at)));
    CoordinateCell(kind, magnitude);  // the range check
  } catch (const ConversionError& e) {
    RefuseLine(what, line, std::string("the ") + axis + " " + Quoted(word) + ": " + e.what());
  }
}

// Splits the text after the tag into the name, the format letter and what
// follows them (the coordinates onwards).
void SplitHead(std::string_view body, CompeGpsNaming naming, std::string_view what,
               std::size_t line, std::string& name, std::string_view& format,
               std::string_view& rest) {
  if (naming == CompeGpsNaming::FirstWord) {
    Words words(body);
    name = std::string(words.Next());
    format = words.Next();
    rest = words.Rest();
    return;
  }
  const std::size_t latitude = LatitudeStart(body);
  if (latitude == std::string_view::npos) RefuseLine(what, line, "no latitude with a degree sign");
  std::string_view head = body.substr(0, latitude);
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  const std::size_t split = head.rfind(' ');
  format = split == std::string_view::npos ? head : head.substr(split + 1);
  name = TrimBlanks(split == std::string_view::npos ? std::string_view() : head.substr(0, split));
  rest = body.substr(latitude);
}

// A name as one word of a point line: each blank becomes "_", and so does
// each degree sign (the byte 0xBA where it is no part of a UTF-8 letter, or
// the UTF-8 "\xC2\xBA" as one character), which a reader could take for the
// latitude's. Every other letter is written as it is, a 0xBA inside it too.
std::string PointLineName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const Piece piece = PieceAt(name, i);
    if (piece.degreeSign || name[i] == ' ') {
      out += '_';
    } else {
      out.append(name.substr(i, piece.length));
    }
    i += piece.length;
  }
  return out;
}

}  // namespace

bool HasCompeGpsTag(std::string_view text, char tag) {
  return (!text.empty() && text[0] == tag) || (text.size() > 1 && text[0] == ' ' && text[1] == tag);
}

CompeGpsPoint ParseCompeGpsPoint(std::string_view text, std::string_view what, std::size_t line,
                                 CompeGpsNaming naming) {
  CompeGpsPoint point;
  std::string_view format, rest;
  SplitHead(text.substr(text[0] == ' ' ? 2 : 1), naming, what, line, point.name, format, rest);
  if (point.name.empty() || format.size() != 1)
    RefuseLine(what, line, "not a waypoint line of the form \"W  name A latitude longitude ...\"");
  Words words(rest);
  ReadCoordinate(words.Next(), kLatitude, what, line, point.lat, point.latHemisphere);
  ReadCoordinate(words.Next(), kLongitude, what, line, point.lon, point.lonHemisphere);
  const std::string_view date = words.Next();
  const std::string_view time = words.Next();
  const std::string_view altitude = words.Next();
  if (date.empty() || time.empty() || altitude.empty())
    RefuseLine(what, line, "the date, time or altitude is missing");
  try {
    point.altitude = AltitudeFromField(altitude);
  } catch (const ConversionError& e) {
    RefuseLine(what, line, "the altitude " + Quoted(altitude) + ": " + e.what());
  }
  point.comment = std::string(words.RestAfterSeparator());
  return point;
}

// A coordinate as a point line holds it: the cell's own number, or, for a
// cell with an exponent ("4.5e1"), which readers take digit by digit, the
// value in plain decimals.
std::string CoordinateText(const std::string& cell, double magnitude) {
  std::string text = NumberText(cell);
  if (text.find_first_of("eE") != std::string::npos) return FormatGeneral(magnitude);
  return text;
}

std::string CompeGpsPointLine(const StringGrid& grid, int row) {
  const CheckedWaypoint w = CheckWaypointRow(grid, row);
  const std::string name = OnOneLine(TrimBlanks(grid.Cell(wpcol::kName, row)));
  if (name.empty())
    throw FileError("Waypoint " + std::to_string(row) +
                    " has no name; a CompeGPS file needs one for every waypoint");
  return "W  " + PointLineName(name) + " A " + CoordinateText(grid.Cell(wpcol::kLat, row), w.lat) +
         kCompeGpsDegreeSign + w.latHemisphere + " " +
         CoordinateText(grid.Cell(wpcol::kLon, row), w.lon) + kCompeGpsDegreeSign +
         w.lonHemisphere + " 01-MAR-00 00:00:00 " + w.altitude + ".000000 " +
         OnOneLine(grid.Cell(wpcol::kComment, row)) + "\n";
}

void CheckCompeGpsUnits(std::string_view text, std::string_view what, std::size_t line) {
  if (!HasCompeGpsTag(text, 'U')) return;
  if (TrimBlanks(text.substr(text[0] == ' ' ? 2 : 1)) != "1")
    RefuseLine(what, line,
               "the coordinates are not latitude and longitude in degrees (\"U  1\"); convert "
               "the file to degrees first");
}

}  // namespace sky
