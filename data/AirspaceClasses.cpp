/*
 * Maps a 1-based class code to its SUAClasses display name, or kNoClassName when the code is
 * outside the table.
 */
#include "data/AirspaceClasses.h"

namespace sky {

std::string_view AirspaceClassName(int classCode) {
  if (classCode < 1 || classCode > static_cast<int>(SUAClasses.size())) return kNoClassName;
  return SUAClasses[static_cast<std::size_t>(classCode - 1)].Name;
}

}  // namespace sky
