/*
 * Converts between the audio grid and its 1446-byte image. Decoding checks the size first, then
 * rewinds and writes each record's three values as signed texts. Encoding converts every row
 * before it clears the stream and writes it.
 */
#include "data/AudioTableImage.h"

#include <cstdint>
#include <vector>

#include "data/AudioTable.h"
#include "data/Endian.h"
#include "data/Errors.h"

namespace sky {

std::string AudioImageShortMessage(std::size_t bytes) {
  return "Incomplete audio table: " + std::to_string(bytes) + " bytes instead of " +
         std::to_string(kAudioImageBytes) + ".";
}

void DecodeAudioImage(MemoryStream& image, StringGrid& grid) {
  // The size is checked before the rewind and the grid update, so a short image leaves both the
  // grid and the stream position untouched.
  if (image.Size() < kAudioImageBytes) throw StreamError(AudioImageShortMessage(image.Size()));
  image.Rewind();
  GridUpdate update(grid);
  InitAudioGrid(grid);
  for (int row = 1; row < kAudioGridRows; ++row)
    for (int c = aucol::kHertz; c <= aucol::kTOff; ++c)
      grid.SetCell(c, row, std::to_string(ReadI16LE(image)));
}

void EncodeAudioImage(MemoryStream& image, const StringGrid& grid) {
  std::vector<AudioRecord> records;
  records.reserve(kAudioRates);
  // All rows are converted before the stream is cleared, so a ConversionError thrown here leaves
  // the old image in place.
  for (int row = 1; row < kAudioGridRows; ++row) records.push_back(AudioGridRecord(grid, row));
  image.Clear();
  for (const AudioRecord& rec : records) {
    WriteU16LE(image, rec.hertz);
    WriteU16LE(image, rec.tOn);
    WriteU16LE(image, rec.tOff);
  }
}

}  // namespace sky
