#pragma once
// The route as a KML 2.1 document for a globe viewer: every route point is a
// see-through cylinder wall of the point's radius standing 2000 m above the
// ground, with a marker at the point, and a line 500 m above the ground joins
// the points in route order. Not read back.
#include <string>
#include <vector>

#include "data/StringGrid.h"

namespace sky {

// One point of a cylinder's ring, signed degrees.
struct RingPoint {
  double Lon = 0;
  double Lat = 0;
};

// The 37 points of the circle of `radius` metres around the point at signed
// degrees (lat, lon), from bearing 0 to 360 degrees in steps of 10 (the first
// and the last equal): each the destination at that bearing on a sphere of
// 6378137 m, its longitude brought back into -180 .. 180 on either side of
// the antimeridian.
std::vector<RingPoint> CylinderRing(double lat, double lon, double radius);

// The whole document, lines ended by LF, for every data row of the route
// grid in route order: the cylinder placemark (its look-at range the radius),
// the marker placemark (name, comment, altitude), and after all points the
// "Task Line". A point without radius gets the upload's default of 400 m.
// Names and comments go through KmlText. Throws FileError for a route
// without a named point, for a row that is not a valid waypoint
// (CheckWaypointRow) and for a radius that is no number from 0 up.
std::string BuildRouteKml(const StringGrid& grid);

// Writes BuildRouteKml to the file through a temporary name; FileError.
void SaveKmlRoute(const StringGrid& grid, const std::string& fileName);

}  // namespace sky
