/*
 * Computes airspace bounding boxes. A circle's box comes from its centre and the DestinationPoint
 * results on four bearings; a polygon's box comes from its points, starting at the first point.
 * ComputeAirspaceBounds writes each box into its airspace and then sets a polygon's centre from
 * that box.
 */
#include "data/AirspaceBounds.h"

#include "data/SphereGeometry.h"

namespace sky {

namespace {

// Each of the four sides is compared on its own, so one point can move two sides at once, for
// example a new minimum longitude and a new maximum latitude.
void Widen(AirspaceBox& box, double lat, double lon) {
  if (lon < box.MinLon) box.MinLon = lon;
  if (lon > box.MaxLon) box.MaxLon = lon;
  if (lat < box.MinLat) box.MinLat = lat;
  if (lat > box.MaxLat) box.MaxLat = lat;
}

void SetBox(TAirSpace& airspace, const AirspaceBox& box) {
  airspace.MaxLon = box.MaxLon;
  airspace.MinLon = box.MinLon;
  airspace.MaxLat = box.MaxLat;
  airspace.MinLat = box.MinLat;
}

}  // namespace

AirspaceBox CircleBounds(const TAirSpace& airspace) {
  // The fields go in AirspaceBox order (MaxLon, MinLon, MaxLat, MinLat), so the box starts as the
  // centre itself and both longitude sides hold CenterLon.
  AirspaceBox box{airspace.CenterLon, airspace.CenterLon, airspace.CenterLat, airspace.CenterLat};
  for (const double bearing : {0.0, 90.0, 180.0, 270.0}) {
    const TSUAPoint p =
        DestinationPoint(airspace.CenterLat, airspace.CenterLon, bearing, airspace.Radius);
    Widen(box, p.Lat, p.Lon);
  }
  return box;
}

AirspaceBox PointBounds(const std::vector<TSUAPoint>& points) {
  if (points.empty()) return {};
  // The box starts at the first point, not at the zero box, so a polygon far from (0, 0) does not
  // stretch to the origin; widening by that first point again changes nothing.
  AirspaceBox box{points.front().Lon, points.front().Lon, points.front().Lat, points.front().Lat};
  for (const TSUAPoint& p : points) Widen(box, p.Lat, p.Lon);
  return box;
}

void ComputeAirspaceBounds(AirSpaceList& list) {
  for (TAirSpace& airspace : list) {
    if (airspace.Radius > 0) {
      SetBox(airspace, CircleBounds(airspace));
    } else if (!airspace.Points.empty()) {
      SetBox(airspace, PointBounds(airspace.Points));
      // The centre is the middle of the box: latitudes 50 to 52 give 51, whatever the shape of the
      // polygon.
      airspace.CenterLat = (airspace.MaxLat + airspace.MinLat) * 0.5;
      airspace.CenterLon = (airspace.MaxLon + airspace.MinLon) * 0.5;
    }
  }
}

}  // namespace sky
