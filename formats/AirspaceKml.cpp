/*
 * Writes the selected airspaces as one KML text. BuildAirspaceKml appends the fixed head with its
 * two styles, then two placemarks per selection entry: the bounds rectangle and the airspace
 * shape. It then closes the document. Add, Corner, PolygonStart and PolygonEnd all append lines to
 * the same output string, so the order of calls is the order of the document. SaveKmlAirspaces
 * refuses an empty selection before building anything, then writes the text through
 * WriteFileAtomic.
 */
#include "formats/AirspaceKml.h"

#include <string_view>
#include <vector>

#include "data/AirspaceClasses.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/NumberFormat.h"
#include "formats/KmlCircleRing.h"
#include "formats/WaypointKml.h"

namespace sky {

namespace {

// Ring points of a circle.
constexpr int kRingSteps = 99;

// Strips every byte at or below the blank (tab, CR, LF, NUL included) from both ends. The unsigned
// cast keeps bytes 0x80 and above, which as signed chars would compare below ' ' and be stripped.
std::string_view TrimControl(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

void Add(std::string& out, std::string_view line) {
  out += line;
  out += '\n';
}

// KML wants longitude first; the trailing ",0" is the altitude field.
void Corner(std::string& out, double lon, double lat) {
  Add(out, KmlCoordinate(lon) + "," + KmlCoordinate(lat) + ",0");
}

// Opens a placemark and its polygon elements down to <coordinates>. Each call must be followed by
// PolygonEnd, which closes the same elements in reverse order.
void PolygonStart(std::string& out, std::string_view style, const std::string& name,
                  int visibility) {
  Add(out, "<Placemark>");
  Add(out, "<styleUrl>#" + std::string(style) + "</styleUrl>");
  Add(out, "<name>" + name + "</name>");
  Add(out, "<visibility>" + std::to_string(visibility) + "</visibility>");
  for (const char* line : {"<Polygon>", "<outerBoundaryIs>", "<LinearRing>",
                           "<altitudeMode>absolute</altitudeMode>", "<coordinates>"})
    Add(out, line);
}

void PolygonEnd(std::string& out) {
  for (const char* line :
       {"</coordinates>", "</LinearRing>", "</outerBoundaryIs>", "</Polygon>", "</Placemark>"})
    Add(out, line);
}

// The styles "poly" and "bounds" declared here are the ones the placemarks refer to through
// styleUrl "#poly" and "#bounds".
constexpr const char* kHead[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<kml xmlns=\"http://earth.google.com/kml/2.0\">",
    "<Document>",
    "<Style id=\"poly\">",
    "<LineStyle>",
    "<color>f0ffed42</color>",
    "</LineStyle>",
    "<PolyStyle>",
    "<color>e8ff9257</color>",
    "</PolyStyle>",
    "</Style>",
    "<Style id=\"bounds\">",
    "<LineStyle>",
    "<color>f02ee65c</color>",
    "</LineStyle>",
    "<PolyStyle>",
    "<color>e8199e19</color>",
    "</PolyStyle>",
    "</Style>",
};

}  // namespace

std::string KmlCoordinate(double value) { return FormatPattern("000.000000", value); }

std::string BuildAirspaceKml(const AirSpaceList& list, const AirSpaceSelection& selection) {
  std::string out;
  for (const char* line : kHead) Add(out, line);
  // Reused for every circle and cleared before each one, so no points carry over between
  // airspaces.
  std::vector<TKMLPoint> ring;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    const TAirSpace& a = list.at(selection[i]);
    // The selection position i, not the list entry, makes each name unique even when airspaces
    // share a name. For example, the name " Alpha\t" at position 3 gives <class>_Alpha_3.
    const std::string name = KmlText(std::string(AirspaceClassName(a.ClassCode)) + "_" +
                                     std::string(TrimControl(a.Name)) + "_" + std::to_string(i));

    // Visibility 0 hides the box. Its ring repeats the first corner (MinLon, MinLat) at the end so
    // that the linear ring is closed.
    PolygonStart(out, "bounds", name + "_Bounds", 0);
    Corner(out, a.MinLon, a.MinLat);
    Corner(out, a.MinLon, a.MaxLat);
    Corner(out, a.MaxLon, a.MaxLat);
    Corner(out, a.MaxLon, a.MinLat);
    Corner(out, a.MinLon, a.MinLat);
    PolygonEnd(out);

    PolygonStart(out, "poly", name, 1);
    // An airspace without points is a circle, drawn from its centre and Radius. Its ring
    // coordinates are written as lon,lat without the altitude field.
    if (a.Points.empty()) {
      ring.clear();
      AddKmlCircle(ring, kRingSteps, a.CenterLon, a.CenterLat, a.Radius, 0);
      for (const TKMLPoint& p : ring) Add(out, KmlCoordinate(p.Lon) + "," + KmlCoordinate(p.Lat));
    } else {
      for (const TSUAPoint& p : a.Points) Corner(out, p.Lon, p.Lat);
    }
    PolygonEnd(out);
  }
  Add(out, "</Document>");
  Add(out, "</kml>");
  return out;
}

void SaveKmlAirspaces(const std::string& fileName, const AirSpaceList& list,
                      const AirSpaceSelection& selection) {
  // Checked before building so that no file is written for an empty selection.
  if (selection.empty()) throw FileError(std::string(kEmptySelectionMessage));
  WriteFileAtomic(fileName, BuildAirspaceKml(list, selection));
}

}  // namespace sky
