#pragma once
// Whole-file reads and writes. Every file the program writes goes to a
// temporary name in the target's folder and is renamed over the target when
// complete, so a failed save never destroys the previous file.
#include <string>
#include <string_view>

namespace sky {

// Throws FileError naming the file and the reason.
std::string ReadWholeFile(const std::string& path);
// Returns false (and leaves out untouched) when the file cannot be read.
bool TryReadWholeFile(const std::string& path, std::string& out);
// Throws FileError; the target is untouched on failure.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace sky
