#pragma once
// The signed IGC flight file: header (A, H, I records), one B record per
// track point, two L records and the G records that sign everything above
// them. Every line ends CR LF.
#include <string>

#include "data/DateTime.h"
#include "data/GpsPoint.h"
#include "formats/IgcSigner.h"

namespace sky {

// What the IGC header dialog provides, written as it stands (untrimmed).
struct IgcHeader {
  std::string Pilot;
  std::string GliderType;
  std::string GliderId;
  std::string Model;  // the instrument's 13-character model identifier, blank-padded
  std::string SerialNumber;
  std::string FirmwareVersion;
};

// The B record of one point, without its line end:
// "B" hhnnss IgcLat IgcLon "A" baro gps sats gnd air vario.
std::string IgcBRecord(const TGPSPoint& point);

// The whole file text, signed with key. downloadedAt is the local time written
// in the second L record. Throws FileError when the flight has no points or
// the key cannot be used.
std::string BuildSignedIgc(const TrackPointList& points, const IgcHeader& header,
                           const IgcSigningKey& key, const DateTime& downloadedAt);

// Builds the file and writes it to path (replacing it only once complete).
// Throws FileError; nothing is written on failure.
void SaveIgcFlight(const std::string& path, const TrackPointList& points, const IgcHeader& header,
                   const IgcSigningKey& key, const DateTime& downloadedAt = DateTime::NowLocal());

}  // namespace sky
