/*
 * Imports OpenAir airspace text. ParseOpenAir splits the bytes into lines, upper-cases them and
 * cuts off comments, and a Reader turns each record into state for the airspace being built. That
 * airspace is closed when the next AC arrives or at the end of the text. The first record that
 * does not read throws RecordError or ConversionError, and ParseOpenAir turns it into a message
 * with the line number; the airspaces are then left empty, not partly filled. ReadOpenAirAirspaces
 * next fills the grid, renumbers its rows and warns of airspaces with an empty limit.
 * LoadOpenAirAirspaces reads the file first.
 */
#include "formats/OpenAirReader.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "data/AirspaceBounds.h"
#include "data/AirspaceClasses.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "data/TextHelpers.h"
#include "formats/AirspaceGrid.h"
#include "formats/OpenAirAltitude.h"
#include "formats/OpenAirArcs.h"
#include "formats/OpenAirCoordinate.h"

namespace sky {

namespace {

// A record that does not read: its message ends the import.
struct RecordError {
  const char* message;
};

constexpr const char* kHeaderError = "Header token not found.";
constexpr const char* kVError = "V token parse error.";
constexpr const char* kDaError = "DA token parse error.";
constexpr const char* kDbError = "DB token parse error.";
constexpr const char* kDpError = "DP token parse error.";

// The state of one import.
class Reader {
 public:
  // One line, upper-cased, comment cut off; `first` is the position of its
  // first character that is not a blank.
  void Line(std::string_view line, std::size_t first) {
    // ParseOpenAir calls this only when `first` lies before any comment, so line[first] exists.
    // kind is '\0' at the end of the line.
    const char record = line[first];
    const char kind = first + 1 < line.size() ? line[first + 1] : '\0';
    if (record == 'A') {
      // A and D records have two letters before the argument, and V records have one.
      HeaderRecord(kind, Argument(line, first + 2));
    } else if (record == 'V') {
      VRecord(Argument(line, first + 1));
    } else if (record == 'D') {
      ShapeRecord(kind, Argument(line, first + 2));
    }
  }

  AirSpaceList Finish() {
    // The last airspace is closed here because no AC follows it.
    if (open_) Close();
    ComputeAirspaceBounds(list_);
    return std::move(list_);
  }

 private:
  // The rest of the line after the record's letters and one blank.
  static std::string_view Argument(std::string_view line, std::size_t at) {
    if (at >= line.size()) return {};
    // Only one blank is skipped; any further blanks stay part of the argument.
    if (line[at] == ' ') ++at;
    return line.substr(at);
  }

  void HeaderRecord(char kind, std::string_view argument) {
    switch (kind) {
      case 'C':
        // The previous airspace is closed and its state cleared before the new class is read.
        // Reset also clears open_, which is set again below. The direction goes back to clockwise
        // for each airspace, but the arc centre is kept.
        if (open_) {
          Close();
          Reset();
        }
        classCode_ = LookupAirspaceClass(argument);
        if (classCode_ >= kClassUnknown) classCode_ = kClassUnknown;
        direction_ = 1;
        open_ = true;
        break;
      case 'N':
        // AN, AL and AH records that come before any AC are ignored.
        if (open_) name_ = argument;
        break;
      case 'L':
        if (open_) lower_ = ParseAltitude(argument);
        break;
      case 'H':
        if (open_) upper_ = ParseAltitude(argument);
        break;
      // Frequencies, call signs, activation times, station names, label
      // positions and the like: nothing the instrument keeps.
      case 'F':
      case 'T':
      case 'Y':
      case 'G':
      case 'A':
      case 'R':
      case 'X':
        break;
      // Any other letter after A, including the end of the line, ends the import.
      default:
        throw RecordError{kHeaderError};
    }
  }

  void VRecord(std::string_view text) {
    std::string_view coordinate;
    bool isCentre = true;
    // Only the forms "X=" and "X =" are matched, and they are matched on the upper-cased text.
    if (text.starts_with("X=")) {
      coordinate = text.substr(2);
    } else if (text.starts_with("X =")) {
      coordinate = text.substr(3);
    } else {
      isCentre = false;
    }
    if (isCentre) {
      const auto centre = ParseOpenAirCoordinate(coordinate);
      if (!centre) throw RecordError{kVError};
      arcCentre_ = *centre;
      return;
    }
    for (const char* minus : {"D=-", "D =-", "D = -"})
      if (text.starts_with(minus)) {
        direction_ = -1;
        return;
      }
    for (const char* plus : {"D=+", "D =+", "D = +"})
      if (text.starts_with(plus)) {
        direction_ = 1;
        return;
      }
    // V records starting with Z, W or T are accepted and ignored.
    if (!text.empty() && (text[0] == 'Z' || text[0] == 'W' || text[0] == 'T')) return;
    throw RecordError{kVError};
  }

  void ShapeRecord(char kind, std::string_view argument) {
    switch (kind) {
      case 'A':
        if (!AddArcByAngles(argument, points_, arcCentre_, direction_)) throw RecordError{kDaError};
        break;
      case 'B':
        if (!AddArcBetweenPoints(argument, points_, arcCentre_, direction_))
          throw RecordError{kDbError};
        break;
      case 'C':
        // The circle's centre is the last V X= centre, which may come from an earlier airspace.
        radius_ = ParseNumber(argument) * kMetresPerNauticalMile;
        if (!std::isfinite(radius_))
          throw ConversionError("The circle's radius is no finite number");
        centre_ = arcCentre_;
        break;
      case 'P': {
        const auto point = ParseOpenAirCoordinate(argument);
        if (!point) throw RecordError{kDpError};
        points_.push_back(*point);
        // The airspace's centre follows the latest DP point unless a DC sets it.
        centre_ = *point;
        break;
      }
      // Other D letters are ignored.
      default:
        break;
    }
  }

  void Close() {
    // A positive radius makes a circle, which is kept as it is, points included. A polygon is
    // closed first and then needs more than three points: a triangle closes to four and is kept,
    // while two distinct points close to three and are dropped.
    if (!(radius_ > 0)) {
      ClosePolygon(points_);
      if (points_.size() <= 3) return;  // too few points: dropped
    }
    TAirSpace airspace;
    airspace.ClassCode = classCode_;
    airspace.Name = name_;
    airspace.Lower = lower_;
    airspace.Upper = upper_;
    airspace.CenterLat = centre_.Lat;
    airspace.CenterLon = centre_.Lon;
    // A radius that is not positive is stored as 0.
    airspace.Radius = radius_ > 0 ? radius_ : 0;
    airspace.Points = std::move(points_);
    list_.push_back(std::move(airspace));
  }

  void Reset() {
    name_ = {};
    radius_ = 0;
    centre_ = {};
    points_.clear();
    classCode_ = 0;
    lower_ = {};
    upper_ = {};
    open_ = false;
  }

  AirSpaceList list_;
  bool open_ = false;
  int classCode_ = 0;
  std::string name_;
  TSUAAltitude lower_, upper_;
  int direction_ = 1;
  TSUAPoint arcCentre_;  // set by V X=, never reset
  TSUAPoint centre_;     // set by DC and DP
  double radius_ = 0;
  std::vector<TSUAPoint> points_;
};

// Only ASCII letters change; any other byte, such as UTF-8 in names, is kept.
void UpperAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

int LookupAirspaceClass(std::string_view text) {
  // Gives the 1-based row of the first class whose code begins the text, or 0 when none does.
  // Table order matters, since an earlier shorter code wins over a longer one.
  for (std::size_t row = 0; row < SUAClasses.size(); ++row)
    if (text.starts_with(SUAClasses[row].Code)) return static_cast<int>(row) + 1;
  return 0;
}

OpenAirResult ParseOpenAir(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // UTF-8 byte order mark
  Reader reader;
  std::string line;
  int number = 0;
  OpenAirResult result;
  try {
    // number counts every line from 0, blank and comment lines included. In the handlers below it
    // is the 0-based index of the failing line.
    for (std::size_t at = 0; at < bytes.size(); ++number) {
      std::size_t end = bytes.find_first_of("\r\n", at);
      if (end == std::string_view::npos) end = bytes.size();
      const std::string_view raw = bytes.substr(at, end - at);
      at = end;
      // "\r\n" is one break, while "\n\r" counts as two.
      if (at < bytes.size()) at += bytes.substr(at, 2) == "\r\n" ? 2 : 1;

      const std::size_t first = raw.find_first_not_of(' ');
      // Blank lines and lines starting with "*" are skipped before any upper-casing.
      if (first == std::string_view::npos || raw[first] == '*') continue;
      line.assign(raw);
      UpperAscii(line);
      const std::size_t star = line.find('*');
      if (star != std::string::npos) {
        line.resize(star);
        // A line that shrinks below three characters once its comment is cut is skipped; "V*"
        // becomes "V".
        if (line.size() < 3) continue;
      }
      reader.Line(line, first);
    }
    result.airspaces = reader.Finish();
    result.ok = true;
  } catch (const RecordError& e) {
    result.errorLine = number;
    result.message = "Parse error at line " + std::to_string(number) + "\r\n" + e.message;
  } catch (const ConversionError& e) {
    result.errorLine = number;
    result.message = "Parse error at line " + std::to_string(number) + "\r\n" + e.what();
  }
  return result;
}

void VerifyAirspaceAltitudes(const StringGrid& grid, const AirSpaceList& list, Prompter& prompter) {
  // Row 0 is skipped. Column 0 must hold a whole 1-based index into the list; any other cell is
  // passed over.
  for (int row = 1; row < grid.RowCount(); ++row) {
    const std::string& cell = grid.Cell(0, row);
    std::size_t index = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), index);
    if (ec != std::errc() || end != cell.data() + cell.size() || index < 1 || index > list.size())
      continue;
    const TAirSpace& airspace = list[index - 1];
    if (airspace.Lower.IsEmpty() || airspace.Upper.IsEmpty())
      prompter.Warn("Altitude error at row: " + std::to_string(row) +
                    " during airspace verification");
  }
}

bool ReadOpenAirAirspaces(std::string_view bytes, AirSpaceList& list, StringGrid& grid,
                          Prompter& prompter) {
  // When parsing fails, list and grid are left as they were.
  OpenAirResult result = ParseOpenAir(bytes);
  if (!result.ok) {
    prompter.Warn(result.message);
    return false;
  }
  list = std::move(result.airspaces);
  FillAirspaceGrid(grid, list);
  RenumberGridRows(grid);
  VerifyAirspaceAltitudes(grid, list, prompter);
  return true;
}

bool LoadOpenAirAirspaces(const std::string& fileName, AirSpaceList& list, StringGrid& grid,
                          Prompter& prompter) {
  return ReadOpenAirAirspaces(ReadWholeFile(fileName), list, grid, prompter);
}

}  // namespace sky
