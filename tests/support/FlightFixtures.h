#pragma once
// Flights shared by the tests and the benchmarks: the whole flight memory as
// one flight, and the Flights tab's label texts of a decoded flight.
#include <string>

#include "data/FlightMemory.h"
#include "formats/KmzLogbook.h"

namespace sky::test {

inline constexpr int kRingBlocks = 256;
inline constexpr int kRingRecordsPerBlock = 178;  // 23-byte records, then 2 filler bytes

// The whole 256-block flight ring as one flight of kind-0 records, one per
// second, circling and climbing, followed by the 40-byte trailer: 45,568
// points.
std::string FullRingFlightImage();

// The label texts the Flights tab would show for these statistics, prefixes
// included, in the logbook's order.
KmzTexts LogbookTexts(const FlightStats& stats);

// A short track of awkward values for the logbook: southern and western
// positions, coordinates too small or too long for a plain rendering,
// negative altitudes and heading, a fix at midnight, a varying air speed;
// and label texts with markup, control characters and bytes that are not
// UTF-8.
TrackPointList AwkwardTrack();
KmzTexts AwkwardTexts();

}  // namespace sky::test
