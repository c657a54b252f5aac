/*
 * Saves and loads the audio grid as exactly one encoded audio image per file.
 */
#include "formats/AudioFile.h"

#include "data/AudioTableImage.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/MemoryStream.h"

namespace sky {

void SaveAudioFile(const StringGrid& grid, const std::string& path) {
  MemoryStream image;
  EncodeAudioImage(image, grid);
  WriteFileAtomic(path, image.Bytes());
}

void LoadAudioFile(StringGrid& grid, const std::string& path) {
  MemoryStream image(ReadWholeFile(path));
  // The size is checked before decoding, so a wrong file throws and leaves the grid unchanged.
  if (image.Size() != kAudioImageBytes)
    throw FileError("\"" + path + "\" is not an audio file: it holds " +
                    std::to_string(image.Size()) + " bytes, an audio table " +
                    std::to_string(kAudioImageBytes) + ".");
  DecodeAudioImage(image, grid);
}

}  // namespace sky
