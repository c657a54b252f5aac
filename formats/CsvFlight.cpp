/*
 * Exports a flight as semicolon-separated lines, one per point except the last.
 */
#include "formats/CsvFlight.h"

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/NumberFormat.h"

namespace sky {

std::string CsvFlightText(const TrackPointList& points) {
  std::string out = "Sats;UTC;Lat;Lon;AltBaro;AltGPS;Vario;GndSpeed;AirSpeed;Trak\n";
  // Writing i + 1 < size leaves the last point out and runs no iteration for zero or one point,
  // with no unsigned underflow.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const TGPSPoint& p = points[i];
    out += std::to_string(p.Sats);
    out += ";\"" + p.UTC.Format("yyyy-mm-dd hh:nn:ss") + "\"";
    out += ';' + FormatGeneral(p.Lat);
    out += ';' + FormatGeneral(p.Lon);
    out += ';' + std::to_string(p.AltBaro);
    out += ';' + std::to_string(p.AltGPS);
    // A vario of 1.5 gives "+01.50" and -0.3 gives "-00.30".
    out += ';' + FormatPattern("+00.00;-00.00", p.Vario);
    out += ';' + std::to_string(p.GndSpeed);
    out += ';' + std::to_string(p.AirSpeed);
    out += ';' + std::to_string(p.Track);
    out += '\n';
  }
  return out;
}

void SaveCsvFlight(const std::string& path, const TrackPointList& points) {
  // With fewer than two points only the header would be written, so that case is refused.
  if (points.size() < 2) throw FileError("The flight has no points to export.");
  WriteFileAtomic(path, CsvFlightText(points));
}

}  // namespace sky
