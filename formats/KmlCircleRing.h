#pragma once
// Circle rings for the airspace KML export: the points of a circle on a
// sphere of radius 6378100 m, made by turning the point east of the centre
// about the centre's axis.
#include <vector>

#include "data/AirSpace.h"

namespace sky {

struct Vector3 {
  double x = 0, y = 0, z = 0;
};

// The unit vector of a point; longitude and latitude in radians.
Vector3 LatLonToVector(double lon, double lat);
// The vector turned by `angle` radians about the unit axis (right-handed).
Vector3 RotateAboutAxis(const Vector3& axis, const Vector3& v, double angle);
// The point of a unit vector, degrees.
TKMLPoint KmlPointFromVector(const Vector3& w);

// Appends n + 2 points (n at least 1): the ring of `radius` metres around
// (lat, lon) from `start` degrees, counter-clockwise seen from above, at
// the angles 2 pi i / n for i = 0 to n (the last repeating the first), then
// a copy of the ring's first point. With start 0 the ring starts due east
// of the centre.
void AddKmlCircle(std::vector<TKMLPoint>& points, int n, double lon, double lat, double radius,
                  double start);

}  // namespace sky
