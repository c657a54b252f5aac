/*
 * Checks, pads and encodes competition and CIVL IDs. The six padded digits become a flag record's
 * coordinates through CoordFromDMS: the last three digits give the latitude and the first three
 * give the longitude.
 */
#include "data/CompetitionIds.h"

#include "data/Coordinates.h"

namespace sky {
namespace {

constexpr std::size_t kIdDigits = 6;

// The ASCII digit's value; this expects a digit at an index below 6.
int Digit(const std::string& id, std::size_t index) { return id[index] - '0'; }

}  // namespace

bool IsCompetitionIdText(std::string_view text) {
  if (text.empty() || text.size() > kIdDigits) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string PadCompetitionId(std::string_view text) {
  std::string id(text);
  if (id.size() < kIdDigits) id.insert(0, kIdDigits - id.size(), '0');
  return id;
}

std::string CompetitionIdsProblem(std::string_view competitionId, std::string_view civlId) {
  // The competition ID is checked first, so its message is the one returned when both IDs are bad.
  if (!IsCompetitionIdText(competitionId)) return std::string(kCompIdNotNumeric);
  if (!IsCompetitionIdText(civlId)) return std::string(kCivlIdNotNumeric);
  return {};
}

bool NoCompetitionIds(std::string_view competitionId, std::string_view civlId) {
  // The texts are compared exactly: "0" does not count as no ID, because it is not padded here.
  return competitionId == kNoCompetitionId && civlId == kNoCompetitionId;
}

WaypointRecord CompetitionIdRecord(std::string_view name, std::string_view id) {
  const std::string digits = PadCompetitionId(id);
  WaypointRecord record;
  record.Name = std::string(name);
  // For example, "123456" gives latitude 4° 5' 6" N and longitude 1° 2' 3" E.
  record.Lat = CoordFromDMS(Digit(digits, 3), Digit(digits, 4), "N", Digit(digits, 5));
  record.Lon = CoordFromDMS(Digit(digits, 0), Digit(digits, 1), "E", Digit(digits, 2));
  record.Alt = 0;
  record.Kind = "Flag";
  record.Comment = std::string(name) + " " + digits;
  return record;
}

}  // namespace sky
