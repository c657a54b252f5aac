#pragma once
// The flight as semicolon-separated text for spreadsheets: a header line and
// one line per point, the last point left out, every line ended by LF.
#include <string>

#include "data/GpsPoint.h"

namespace sky {

// Header "Sats;UTC;Lat;Lon;AltBaro;AltGPS;Vario;GndSpeed;AirSpeed;Trak", then
// points 0 to n-2, for example
// 7;"2015-07-21 10:05:33";45.5;-7.25;1234;-12;+01.50;35;0;270
// With fewer than two points the text is the header alone.
std::string CsvFlightText(const TrackPointList& points);

// Writes CsvFlightText to the file, replacing it only when complete. Throws
// FileError("The flight has no points to export.") for fewer than two points
// (nothing is written), and FileError when the file cannot be written.
void SaveCsvFlight(const std::string& path, const TrackPointList& points);

}  // namespace sky
