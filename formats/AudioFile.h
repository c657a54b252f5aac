#pragma once
// The audio file (.kxa): the 1446-byte audio image, nothing else.
#include <string>

#include "data/StringGrid.h"

namespace sky {

// Encodes the grid and writes the image to the file (a temporary name
// renamed over path). Throws ConversionError for a cell that is not a table
// value (nothing is written then) and FileError when the file cannot be
// written (the previous file is kept).
void SaveAudioFile(const StringGrid& grid, const std::string& path);

// Reads the file and decodes it into the grid. A file that cannot be read,
// or that is not exactly one audio image, throws FileError naming the file
// and leaves the grid unchanged.
void LoadAudioFile(StringGrid& grid, const std::string& path);

}  // namespace sky
