#pragma once
// The audio image: the content of one audio flash page and of the audio file
// (.kxa). 241 records of 6 bytes, -12.0 m/s first; each record holds the
// frequency, the tone-on and the tone-off time as unsigned 16-bit
// little-endian values.
#include <cstddef>
#include <string>

#include "data/MemoryStream.h"
#include "data/StringGrid.h"

namespace sky {

constexpr std::size_t kAudioRecordBytes = 6;
constexpr std::size_t kAudioImageBytes = 1446;

// The message of an image that does not hold every record.
std::string AudioImageShortMessage(std::size_t bytes);

// Lays the grid out and fills it from the image at the start of the stream,
// each value shown as a signed 16-bit number (0xFFFF shows as "-1"). Bytes
// beyond the 241 records are ignored. An image shorter than kAudioImageBytes
// throws StreamError(AudioImageShortMessage) and leaves the grid unchanged.
// The stream is left after the last record.
void DecodeAudioImage(MemoryStream& image, StringGrid& grid);

// Empties the stream and writes rows 1 to 241 of the grid as the image; the
// stream is left at its end. A cell that is not a table value (see
// AudioValueBits) throws ConversionError, and the stream is left unchanged.
void EncodeAudioImage(MemoryStream& image, const StringGrid& grid);

}  // namespace sky
