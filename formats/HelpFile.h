#pragma once
// The help file (.kxh): the help image byte for byte, no header, no checksum.
// The program writes images of HelpImageSize bytes; a file from an older
// writer may be a little longer (its last text written past its slot). A
// file shorter than an image, or longer than a flash page, holds no help
// image and is refused.
#include <cstddef>
#include <string>

#include "data/MemoryStream.h"

namespace sky {

inline constexpr std::size_t HelpFileMaxSize = 4096;

// The file's bytes as the image, or FileError naming the size when the
// bytes cannot be a help image.
std::string ParseHelpFile(const std::string& fileBytes);

// Reads and checks a file; FileError when it cannot be read or is refused.
std::string LoadHelpFile(const std::string& path);

// Writes the image (to a temporary name renamed over path); throws FileError.
void SaveHelpFile(const std::string& path, const MemoryStream& image);

}  // namespace sky
