#include "formats/WaypointKml.h"

#include "data/Coordinates.h"
#include "data/FileIO.h"
#include "data/WaypointGrid.h"
#include "formats/WaypointRows.h"

namespace sky {
namespace {

// The code point of the well-formed UTF-8 sequence of two or more bytes at
// text[at], with its length; length 0 when the bytes there are not one
// (a single byte, overlong forms, surrogates, values past U+10FFFF, and
// U+FFFE / U+FFFF, which XML does not allow).
struct Sequence {
  std::size_t length = 0;
  char32_t code = 0;
};

Sequence Utf8Sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  if (byte(at + 1) < low || byte(at + 1) > high) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return {};
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code == 0xFFFE || code == 0xFFFF) return {};
  return {length, code};
}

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
    const Sequence sequence = Utf8Sequence(bytes, at);
    if (sequence.length > 0) {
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

std::string KmlDocumentHead(std::string_view folderName) {
  std::string out;
  for (const char* line : kHead) {
    out += line;
    out += '\n';
  }
  out += "<name>" + std::string(folderName) + "</name>\n";
  return out;
}

std::string KmlCoordinateText(const StringGrid& grid, int row, int kind) {
  const bool latitude = kind == kLatitude;
  const std::string& letter =
      grid.Cell(latitude ? wpcol::kLatHemisphere : wpcol::kLonHemisphere, row);
  const std::string sign = letter == (latitude ? "S" : "W") ? "-" : "";
  return sign + KmlText(NumberText(grid.Cell(latitude ? wpcol::kLat : wpcol::kLon, row)));
}

std::string KmlPointPlacemark(const StringGrid& grid, int row) {
  std::string out = "<Placemark>\n";
  out += "<name>" + KmlText(grid.Cell(wpcol::kName, row)) + "</name>\n";
  out += "<description>" + KmlText(grid.Cell(wpcol::kComment, row)) + "</description>\n";
  out += "<styleUrl>#msn_placemark_circle</styleUrl>\n";
  out += "<Point>\n";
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
  for (int r = 1; r < grid.RowCount(); ++r) CheckWaypointRow(grid, r);
  WriteFileAtomic(fileName, BuildWaypointKml(grid));
}

}  // namespace sky
