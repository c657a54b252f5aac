/*
 * Tells CompeGPS from GPSDump waypoint files by searching line-normalised text for the datum line
 * or the format keyword.
 */
#include "formats/WptFormat.h"

#include <string>

#include "formats/WaypointRows.h"

namespace sky {

WptFormat DetectWptFormat(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + 1);
  for (const std::string_view line : SplitTextLines(bytes)) {
    text += line;
    text += '\n';
  }
  // The check datum > 0 refuses a match at the very start of the text.
  const std::size_t datum = text.find("WGS 84\n");
  if (datum != std::string::npos && datum > 0) return WptFormat::kCompeGps;
  if (text.find("$FormatGEO") != std::string::npos) return WptFormat::kGpsDump;
  return WptFormat::kUnknown;
}

}  // namespace sky
