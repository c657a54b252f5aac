#pragma once
// Bounding boxes of airspaces, and the centre of every polygon.
#include "data/AirSpace.h"

namespace sky {

// The box of an airspace's circle: the centre widened by the points Radius
// metres away on the bearings 0, 90, 180 and 270 (DestinationPoint).
AirspaceBox CircleBounds(const TAirSpace& airspace);

// The box of an airspace's points, the first point widened by every point;
// a list without points gives the box of (0, 0).
AirspaceBox PointBounds(const std::vector<TSUAPoint>& points);

// Sets the box of every airspace: a circle (Radius greater than 0) gets
// CircleBounds and keeps its centre; a polygon gets PointBounds and the
// centre of that box (not the centroid). A polygon without points keeps the
// box and centre it has.
void ComputeAirspaceBounds(AirSpaceList& list);

}  // namespace sky
