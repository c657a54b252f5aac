#pragma once
// The competition ID and the CIVL ID that a competition upload adds to the
// competition list, each as a record whose coordinates carry the ID's six
// digits d1..d6: latitude d4 degrees d5 minutes d6 seconds north, longitude
// d1 degrees d2 minutes d3 seconds east.
#include <string>
#include <string_view>

#include "data/WaypointRecord.h"

namespace sky {

// Six digits, zero-padded on the left; this value means "no such ID".
inline constexpr std::string_view kNoCompetitionId = "000000";
inline constexpr std::string_view kCompIdRecordName = "COMPID";
inline constexpr std::string_view kCivlIdRecordName = "CIVLID";
inline constexpr std::string_view kCompIdNotNumeric = "The CompID must be a numeric value.";
inline constexpr std::string_view kCivlIdNotNumeric = "The CIVLID must be a numeric value.";

// True for 1 to 6 decimal digits and nothing else (no sign, no blank).
bool IsCompetitionIdText(std::string_view text);

// The text padded on the left with "0" to 6 characters (the empty text gives
// "000000"); a longer text is left as it is.
std::string PadCompetitionId(std::string_view text);

// The message for the first of the two texts that is no ID (competition ID
// first), the empty text when both are IDs.
std::string CompetitionIdsProblem(std::string_view competitionId, std::string_view civlId);

// True when neither ID is given: both are "000000".
bool NoCompetitionIds(std::string_view competitionId, std::string_view civlId);

// The record of one ID: `name` ("COMPID" or "CIVLID"), the coordinates of
// its digits, altitude 0, kind "Flag", comment name + " " + the six digits.
// `id` must satisfy IsCompetitionIdText; it is padded to 6 digits first.
WaypointRecord CompetitionIdRecord(std::string_view name, std::string_view id);

}  // namespace sky
