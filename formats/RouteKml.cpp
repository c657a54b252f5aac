/*
 * Builds a KML document for a route. For each point it writes a cylinder placemark, drawn as a
 * ring at the point's radius, and a point placemark. It ends with one task line through all the
 * points. CylinderRing places the ring by the destination-point formula on a sphere of the WGS 84
 * equatorial radius.
 */
#include "formats/RouteKml.h"

#include <cmath>
#include <numbers>

#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/NumberFormat.h"
#include "data/RouteGrid.h"
#include "data/TextHelpers.h"
#include "formats/WaypointKml.h"
#include "formats/WaypointRows.h"

namespace sky {
namespace {

constexpr double kEarthRadius = 6378137.0;
// The loop runs from 0 to 36 inclusive, giving 37 points; the last repeats the first and closes
// the ring.
constexpr int kRingSteps = 36;  // every 10 degrees

constexpr const char* kCylinderStyle[] = {
    "<Style>",
    "<IconStyle>",
    "<color>ff0000ff</color>",
    "</IconStyle>",
    "<LineStyle>",
    "<color>82e76259</color>",
    "</LineStyle>",
    "<PolyStyle>",
    "<color>50ff3752</color>",
    "<fill>1</fill>",
    "<outline>0</outline>",
    "</PolyStyle>",
    "</Style>",
    "<Polygon>",
    "<extrude>1</extrude>",
    "<tessellate>1</tessellate>",
    "<altitudeMode>relativeToGround</altitudeMode>",
};

// The radius cell in metres: the default for an empty cell.
std::string RadiusText(const StringGrid& grid, int row, double& radius) {
  const std::string text = NumberText(grid.Cell(rtcol::kRadius, row));
  // An empty cell takes the default radius, and its text is written as the LookAt range.
  if (text.empty()) {
    radius = kDefaultRouteRadius;
    return std::to_string(kDefaultRouteRadius);
  }
  // The negated >= 0 refuses negative values and NaN alike; an accepted cell's own text is
  // returned unchanged.
  if (!IsNumeric(text) || !((radius = ParseNumber(text)) >= 0))
    throw FileError(
        RoutePointProblem(grid, row, "radius", rtcol::kRadius, "a number of metres from 0 up"));
  return text;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::string CylinderPlacemark(const StringGrid& grid, int row) {
  // The row is checked as a waypoint first; the southern and western hemispheres then negate the
  // coordinates.
  const CheckedWaypoint w = CheckWaypointRow(grid, row);
  double radius = 0;
  const std::string range = RadiusText(grid, row, radius);
  const std::string lon = KmlCoordinateText(grid, row, kLongitude);
  const std::string lat = KmlCoordinateText(grid, row, kLatitude);
  std::string ring = "<LinearRing >\n<coordinates>\n";
  for (const RingPoint& p : CylinderRing(w.latHemisphere == "S" ? -w.lat : w.lat,
                                         w.lonHemisphere == "W" ? -w.lon : w.lon, radius))
    ring += FormatGeneral(p.Lon) + "," + FormatGeneral(p.Lat) + ",2000 \n";
  ring += "</coordinates>\n</LinearRing>\n";

  std::string out = Lines(
      {"<Placemark>", "<name>" + KmlText(grid.Cell(rtcol::kName, row)) + "</name>", "<LookAt>",
       "<longitude>" + lon + "</longitude>", "<latitude>" + lat + "</latitude>",
       "<range>" + range + "</range>", "<tilt>0</tilt>", "<heading>0</heading>", "</LookAt>"});
  for (const char* line : kCylinderStyle) out += std::string(line) + "\n";
  out += "<outerBoundaryIs>\n" + ring + "</outerBoundaryIs>\n";
  // The same ring is written as both the outer and the inner boundary.
  out += "<innerBoundaryIs>\n" + ring + "</innerBoundaryIs>\n";
  out += "</Polygon>\n</Placemark>\n";
  return out;
}

}  // namespace

// delta is the radius as an angle at the centre: 400 m gives about 6.27e-5 rad. theta is the
// bearing, turning in 10-degree steps.
std::vector<RingPoint> CylinderRing(double lat, double lon, double radius) {
  const double phi1 = DegToRad(lat);
  const double lambda1 = DegToRad(lon);
  const double delta = radius / kEarthRadius;
  constexpr double kPi = std::numbers::pi;
  std::vector<RingPoint> ring;
  ring.reserve(kRingSteps + 1);
  for (int step = 0; step <= kRingSteps; ++step) {
    const double theta = DegToRad(step * 10.0);
    const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                                  std::cos(phi1) * std::sin(delta) * std::cos(theta));
    const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                                std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    // Into -pi .. pi on both sides: a floored remainder, not a truncated one.
    const double lambda = lambda2 - 2 * kPi * std::floor((lambda2 + kPi) / (2 * kPi));
    ring.push_back({RadToDeg(lambda), RadToDeg(phi2)});
  }
  return ring;
}

std::string BuildRouteKml(const StringGrid& grid) {
  // An empty list is refused before anything is written.
  CheckListNotEmpty(grid);
  std::string out = KmlDocumentHead("Route");
  std::string line;
  for (int r = 1; r < grid.RowCount(); ++r) {
    out += CylinderPlacemark(grid, r);
    out += KmlPointPlacemark(grid, r);
    // The task line joins the points in grid order, 500 m above the ground.
    line += KmlCoordinateText(grid, r, kLongitude) + "," + KmlCoordinateText(grid, r, kLatitude) +
            ",500 \n";
  }
  out += Lines({"<Placemark>", "<name>Task Line</name>", "<LineStyle>", "<color>ffff0000</color>",
                "<width>1.5</width>", "</LineStyle>", "<LineString>", "<tessellate>1</tessellate>",
                "<altitudeMode>relativeToGround</altitudeMode>", "<coordinates>"});
  out += line;
  out += "</coordinates>\n</LineString>\n</Placemark>\n";
  out += kKmlDocumentTail;
  return out;
}

void SaveKmlRoute(const StringGrid& grid, const std::string& fileName) {
  WriteFileAtomic(fileName, BuildRouteKml(grid));
}

}  // namespace sky
