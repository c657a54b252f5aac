/*
 * Loads and saves the help image file. LoadHelpFile reads at most one byte past HelpFileMaxSize
 * and passes the bytes to ParseHelpFile, which checks only the size and returns the bytes
 * unchanged. SaveHelpFile hands the image bytes to WriteFileAtomic.
 */
#include "formats/HelpFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/HelpKeys.h"

namespace sky {

std::string ParseHelpFile(const std::string& fileBytes) {
  // Sizes from HelpImageSize up to 4096 bytes inclusive are accepted.
  if (fileBytes.size() < HelpImageSize || fileBytes.size() > HelpFileMaxSize)
    throw FileError("Error on help file load. The file holds " + std::to_string(fileBytes.size()) +
                    " bytes; a help file holds " + std::to_string(HelpImageSize) + ".");
  return fileBytes;
}

std::string LoadHelpFile(const std::string& path) {
  // No more than one byte beyond the largest help file is read, so a large
  // file chosen by mistake is refused without being read whole.
  std::error_code error;
  // The error_code overload does not throw, so a missing path or a directory is refused here with
  // one message.
  if (!std::filesystem::is_regular_file(path, error))
    throw FileError("Cannot read file \"" + path + "\": not a regular file");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(HelpFileMaxSize + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read with eofbit and failbit set; that is the normal
  // case, so only badbit, or failbit without eofbit, is an error.
  if (in.bad() || (!in && !in.eof())) throw FileError("Cannot read file \"" + path + "\"");
  // gcount is the number of bytes actually read, for example 3000 for a 3000-byte file.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > HelpFileMaxSize) {
    // The size is used only in the message; when it cannot be read, the message says "more than
    // 4096".
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    throw FileError(
        "Error on help file load. The file holds " +
        (error ? "more than " + std::to_string(HelpFileMaxSize) : std::to_string(size)) +
        " bytes; a help file holds " + std::to_string(HelpImageSize) + ".");
  }
  return ParseHelpFile(bytes);
}

void SaveHelpFile(const std::string& path, const MemoryStream& image) {
  WriteFileAtomic(path, image.Bytes());
}

}  // namespace sky
