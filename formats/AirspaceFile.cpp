/*
 * Saves and loads the airspace image as a whole file, and applies a loaded image to the list and
 * grid only after it has decoded in full.
 */
#include "formats/AirspaceFile.h"

#include <utility>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "formats/AirspaceGrid.h"
#include "formats/AirspaceImage.h"

namespace sky {

void SaveAirspaceFile(const std::string& fileName, const AirSpaceList& list,
                      const AirSpaceSelection& selection) {
  if (selection.empty()) throw FileError(std::string(kEmptySelectionMessage));
  WriteFileAtomic(fileName, EncodeAirspaceImage(list, selection));
}

bool ReadAirspaceFile(std::string_view bytes, AirSpaceList& list, StringGrid& grid,
                      Prompter& prompter) {
  AirSpaceList read;
  try {
    // Decoding into a local list keeps the caller's list and grid unchanged when
    // DecodeAirspaceImage throws.
    read = DecodeAirspaceImage(bytes);
  } catch (const FileError& e) {
    prompter.Warn(e.what());
    return false;
  }
  list = std::move(read);
  FillAirspaceGrid(grid, list);
  // FillAirspaceGrid leaves column 0 empty, so the numbers that BuildAirspaceSelection reads back
  // are written here.
  RenumberGridRows(grid);
  return true;
}

bool LoadAirspaceFile(const std::string& fileName, AirSpaceList& list, StringGrid& grid,
                      Prompter& prompter) {
  // A FileError from ReadWholeFile is not caught here and reaches the caller.
  return ReadAirspaceFile(ReadWholeFile(fileName), list, grid, prompter);
}

}  // namespace sky
