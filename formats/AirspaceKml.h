#pragma once
// The airspaces of a selection as a KML 2.0 document for a globe
// application: per airspace a hidden rectangle of its box and the visible
// airspace, a polygon through its points or, for an airspace without points,
// a ring of 101 points around its centre. Not read back.
#include <string>

#include "data/AirSpace.h"

namespace sky {

// A coordinate number as the document writes it: "000.000000", a "-"
// before a negative value (-1.5 gives -001.500000).
std::string KmlCoordinate(double value);

// The whole document, lines ended by LF. Placemark i (from 0) is named
// class + "_" + name + "_" + i (and + "_Bounds" for the box), the name
// trimmed of blanks and control characters at both ends; names are escaped
// and written as valid UTF-8 (KmlText). An empty selection gives the two
// styles and no placemark.
std::string BuildAirspaceKml(const AirSpaceList& list, const AirSpaceSelection& selection);

// Writes BuildAirspaceKml through a temporary name. Throws FileError with
// kEmptySelectionMessage for an empty selection, and when the file cannot be
// written (the previous file is then untouched).
void SaveKmlAirspaces(const std::string& fileName, const AirSpaceList& list,
                      const AirSpaceSelection& selection);

}  // namespace sky
