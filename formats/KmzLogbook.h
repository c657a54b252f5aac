#pragma once
// The KMZ "extended logbook" of a flight: one KML 2.2 document (with the gx
// extensions) holding an HTML summary, the track drawn once per quantity and
// coloured on a rainbow scale, an air and a ground shadow and a camera tour,
// packed as the single entry "flight.kml" of a zip archive.
#include <array>
#include <cstdint>
#include <string>

#include "data/GpsPoint.h"

namespace sky {

// The Flights tab's label texts, prefixes included, in this order.
enum KmzText : std::size_t {
  kKmzModel,
  kKmzFirmwareVersion,
  kKmzStart,
  kKmzEnd,
  kKmzDuration,
  kKmzMaxBaro,
  kKmzMinBaro,
  kKmzMaxGps,
  kKmzMinGps,
  kKmzMaxAirSpeed,
  kKmzAvgAirSpeed,
  kKmzMaxGndSpeed,
  kKmzAvgGndSpeed,
  kKmzMaxVario,
  kKmzMinVario,
  kKmzTextCount
};
using KmzTexts = std::array<std::string, kKmzTextCount>;

// One channel byte: 0 for a channel of 0, else 255 * (channel * factor)^0.8
// rounded to the nearest integer (halves to even).
std::uint8_t SpectrumChannel(double channel, double factor);

// The colour of a visible wavelength (nanometres); black outside 380..780.
void WavelengthToRGB(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, double wavelength);

// The colour of a fraction of a value range: violet at 0, yellow at 0.5, dark
// red at 1 (wavelength 380 + 400 * fraction, kept within 380..780).
void ValueToRGB(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, double fraction);

// "FF" + blue + green + red as upper-case hexadecimal: KML's colour text.
std::string KmlColor(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// The colour text of value within minimum .. maximum; black (FF000000) when
// the range is a single value.
std::string RangeColor(double value, double minimum, double maximum);

// The whole KML document, lines ended by LF. points is the Flights tab's
// point count (the number of track points less one); the tour's step time is
// durationSeconds / points. Label texts are made safe for the document: bytes
// that are not UTF-8 and control characters are replaced and HTML characters
// escaped.
std::string BuildFlightKml(const KmzTexts& texts, float durationSeconds, std::int32_t points,
                           const TrackPointList& track);

// Writes the archive to fileName, replacing it only once complete: the
// document is made a piece at a time while it is deflated straight into the
// archive's temporary file, so neither is ever held whole. Returns false and
// writes nothing when the track has fewer than two points (no segment to
// draw). Throws FileError when the archive cannot be made or written.
bool SaveKmzFlight(const std::string& fileName, const KmzTexts& texts, float durationSeconds,
                   std::int32_t points, const TrackPointList& track);

}  // namespace sky
