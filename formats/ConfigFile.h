#pragma once
// The configuration file (.kxc): the configuration image byte for byte,
// followed by the 16 raw bytes of the MD5 digest of the image's upper-case
// hexadecimal text. No header, no length: the image is all but the last 16
// bytes.
#include <string>

#include "data/MemoryStream.h"

namespace sky {

// The message of every refused configuration file.
inline constexpr const char* ConfigFileCorrupted =
    "Error on configuration file load. Configuration file corrupted";

// The file's bytes for an image.
std::string ConfigFileBytes(const MemoryStream& image);

// Writes the file (to a temporary name renamed over path); throws FileError.
void SaveConfigFile(const std::string& path, const MemoryStream& image);

// The image held by a file's bytes. Throws FileError(ConfigFileCorrupted)
// when the bytes are fewer than 16, the digest does not match, or the image
// is too short to hold every parameter (fewer than ConfigParamEnd bytes).
std::string ParseConfigFile(const std::string& fileBytes);

// Reads and parses a file; FileError when it cannot be read or is refused.
std::string LoadConfigFile(const std::string& path);

}  // namespace sky
