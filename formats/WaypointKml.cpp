/*
 * Writes the waypoint list as KML text. BuildWaypointKml joins KmlDocumentHead, one
 * KmlPointPlacemark per data row and kKmlDocumentTail. Every cell text passes through KmlText, and
 * coordinates take their sign from the hemisphere cell through KmlCoordinateText. SaveKmlWpt
 * validates the whole list before building anything, so nothing is written for a bad row.
 */
#include "formats/WaypointKml.h"

#include "data/Coordinates.h"
#include "data/FileIO.h"
#include "data/Utf8.h"
#include "data/WaypointGrid.h"
#include "formats/WaypointRows.h"

namespace sky {
namespace {

// Tab, line feed and carriage return are below 0x20 too, so they are dropped with the other
// controls.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

constexpr const char* kHead[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<kml xmlns=\"http://earth.google.com/kml/2.1\">",
    "<Document>",
    "<StyleMap id=\"msn_placemark_circle\">",
    "<Pair>",
    "<key>normal</key>",
    "<styleUrl>#sn_placemark_circle</styleUrl>",
    "</Pair>",
    "<Pair>",
    "<key>highlight</key>",
    "<styleUrl>#sh_placemark_circle_highlight</styleUrl>",
    "</Pair>",
    "</StyleMap>",
    "<Style id=\"sh_placemark_circle_highlight\">",
    "<IconStyle>",
    "<scale>1.2</scale>",
    "<Icon>",
    "<href>http://maps.google.com/mapfiles/kml/shapes/placemark_circle_highlight.png</href>",
    "</Icon>",
    "</IconStyle>",
    "<ListStyle>",
    "</ListStyle>",
    "</Style>",
    "<Style id=\"sn_placemark_circle\">",
    "<IconStyle>",
    "<scale>1.2</scale>",
    "<Icon>",
    "<href>http://maps.google.com/mapfiles/kml/shapes/placemark_circle.png</href>",
    "</Icon>",
    "</IconStyle>",
    "<ListStyle>",
    "</ListStyle>",
    "</Style>",
    "<Folder>",
};

}  // namespace

std::string KmlText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char sequence = DecodeUtf8At(bytes, at);
    // A multibyte sequence is kept whole, or dropped whole when it encodes a C1 control such as
    // U+0085. A one-byte sequence, a non-character or bytes that are not valid UTF-8 fall to the
    // byte path below, one byte at a time.
    if (sequence.length > 1 && !IsXmlNonCharacter(sequence.code)) {
      if (!IsControl(sequence.code)) out.append(bytes, at, sequence.length);
      at += sequence.length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    if (IsControl(byte)) continue;
    // Each byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
    if (byte >= 0x80) {  // Latin-1
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
      continue;
    }
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string KmlDocumentHead(std::string_view folderName) {
  std::string out;
  for (const char* line : kHead) {
    out += line;
    out += '\n';
  }
  // The folder name is inserted without passing through KmlText.
  out += "<name>" + std::string(folderName) + "</name>\n";
  return out;
}

std::string KmlCoordinateText(const StringGrid& grid, int row, int kind) {
  const bool latitude = kind == kLatitude;
  const std::string& letter =
      grid.Cell(latitude ? wpcol::kLatHemisphere : wpcol::kLonHemisphere, row);
  // Only an exact "S" or "W" makes the value negative; any other letter leaves it positive.
  const std::string sign = letter == (latitude ? "S" : "W") ? "-" : "";
  return sign + KmlText(NumberText(grid.Cell(latitude ? wpcol::kLat : wpcol::kLon, row)));
}

std::string KmlPointPlacemark(const StringGrid& grid, int row) {
  std::string out = "<Placemark>\n";
  out += "<name>" + KmlText(grid.Cell(wpcol::kName, row)) + "</name>\n";
  out += "<description>" + KmlText(grid.Cell(wpcol::kComment, row)) + "</description>\n";
  out += "<styleUrl>#msn_placemark_circle</styleUrl>\n";
  out += "<Point>\n";
  // KML orders coordinates as longitude, latitude, altitude.
  out += "<coordinates>" + KmlCoordinateText(grid, row, kLongitude) + "," +
         KmlCoordinateText(grid, row, kLatitude) + "," +
         KmlText(NumberText(grid.Cell(wpcol::kAlt, row))) + "</coordinates>\n";
  out += "</Point>\n";
  out += "</Placemark>\n";
  return out;
}

std::string BuildWaypointKml(const StringGrid& grid) {
  std::string out = KmlDocumentHead("Waypoints");
  for (int r = 1; r < grid.RowCount(); ++r) out += KmlPointPlacemark(grid, r);
  out += kKmlDocumentTail;
  return out;
}

void SaveKmlWpt(const StringGrid& grid, const std::string& fileName) {
  CheckListNotEmpty(grid);
  // Every row is checked before the document is built, so a bad row throws before the file is
  // touched.
  for (int r = 1; r < grid.RowCount(); ++r) CheckWaypointRow(grid, r);
  WriteFileAtomic(fileName, BuildWaypointKml(grid));
}

}  // namespace sky
