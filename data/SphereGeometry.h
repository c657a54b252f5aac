#pragma once
// Positions on a sphere of radius 6371000 m, as the airspace shapes use them:
// the point reached from a start on a bearing, the distance and initial
// bearing between two points, and bearings brought into 0 to 360 degrees.
// Degrees throughout, north and east positive, bearings clockwise from north.
#include "data/AirSpace.h"

namespace sky {

inline constexpr double kSphereRadius = 6371000.0;  // metres

// The point `distance` metres from (lat, lon) on `bearing`. The longitude is
// brought back by the truncating remainder, which keeps the sign of a
// negative sum: from -179 going west it can come out below -180.
TSUAPoint DestinationPoint(double lat, double lon, double bearing, double distance);

struct DistanceBearing {
  double Distance = 0;  // metres
  double Bearing = 0;   // degrees, 0 to 360
};

// Great-circle distance (haversine) and initial bearing from the first point
// to the second; equal points give distance 0 and bearing 0.
DistanceBearing DistanceAndBearing(double lat1, double lon1, double lat2, double lon2);

// The same direction in the range 0 (inclusive) to 360 (exclusive). Any
// finite angle, however large, is brought in one step; a value that is no
// finite number is returned as it is.
double NormalizeAngle(double angle);

}  // namespace sky
