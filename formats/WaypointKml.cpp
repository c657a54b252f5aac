#include "formats/WaypointKml.h"

#include "data/FileIO.h"
#include "data/Utf8.h"
#include "data/WaypointGrid.h"
#include "formats/WaypointRows.h"

namespace sky {
namespace {

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

std::string Coordinate(const StringGrid& grid, int row, int col, int hemisphereCol,
                       const char* negative) {
  const std::string sign = grid.Cell(hemisphereCol, row) == negative ? "-" : "";
  return sign + KmlText(NumberText(grid.Cell(col, row)));
}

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
    "<name>Waypoints</name>",
};

}  // namespace

std::string KmlText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char sequence = DecodeUtf8At(bytes, at);
    if (sequence.length > 1 && !IsXmlNonCharacter(sequence.code)) {
      if (!IsControl(sequence.code)) out.append(bytes, at, sequence.length);
      at += sequence.length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    if (IsControl(byte)) continue;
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

std::string BuildWaypointKml(const StringGrid& grid) {
  std::string out;
  for (const char* line : kHead) {
    out += line;
    out += '\n';
  }
  for (int r = 1; r < grid.RowCount(); ++r) {
    out += "<Placemark>\n";
    out += "<name>" + KmlText(grid.Cell(wpcol::kName, r)) + "</name>\n";
    out += "<description>" + KmlText(grid.Cell(wpcol::kComment, r)) + "</description>\n";
    out += "<styleUrl>#msn_placemark_circle</styleUrl>\n";
    out += "<Point>\n";
    out += "<coordinates>" + Coordinate(grid, r, wpcol::kLon, wpcol::kLonHemisphere, "W") + "," +
           Coordinate(grid, r, wpcol::kLat, wpcol::kLatHemisphere, "S") + "," +
           KmlText(NumberText(grid.Cell(wpcol::kAlt, r))) + "</coordinates>\n";
    out += "</Point>\n";
    out += "</Placemark>\n";
  }
  out += "</Folder>\n</Document>\n</kml>\n";
  return out;
}

void SaveKmlWpt(const StringGrid& grid, const std::string& fileName) {
  CheckListNotEmpty(grid);
  for (int r = 1; r < grid.RowCount(); ++r) CheckWaypointRow(grid, r);
  WriteFileAtomic(fileName, BuildWaypointKml(grid));
}

}  // namespace sky
