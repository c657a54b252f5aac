#pragma once
// The program's own airspace file (.kxs): the airspace image, nothing before
// or after it.
#include <string>
#include <string_view>

#include "data/AirSpace.h"
#include "data/Prompter.h"
#include "data/StringGrid.h"

namespace sky {

// Writes the image of the selection through a temporary name. Throws
// FileError with kEmptySelectionMessage for an empty selection, as
// EncodeAirspaceImage does for too many airspaces or points, and when the
// file cannot be written (the previous file is then untouched).
void SaveAirspaceFile(const std::string& fileName, const AirSpaceList& list,
                      const AirSpaceSelection& selection);

// Decodes the bytes and, only when the whole image reads, replaces the list
// with its airspaces (stored boxes and centres, nothing recomputed) and
// fills and numbers the grid; true then. An image that does not read is
// reported with one warning (the version message or the damaged-file
// message) and changes nothing (false).
bool ReadAirspaceFile(std::string_view bytes, AirSpaceList& list, StringGrid& grid,
                      Prompter& prompter);
// Reads the file (FileError when it cannot be read), then as
// ReadAirspaceFile.
bool LoadAirspaceFile(const std::string& fileName, AirSpaceList& list, StringGrid& grid,
                      Prompter& prompter);

}  // namespace sky
