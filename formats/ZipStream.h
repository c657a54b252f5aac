#pragma once
// A zip archive of one deflated entry whose bytes are made while the archive
// is written: neither the entry nor the archive is ever held whole.
#include <cstdint>
#include <functional>
#include <string>

namespace sky {

// Appends the next bytes of the entry to `out` (which it finds empty), or
// nothing once the entry is complete.
using ZipEntryProducer = std::function<void(std::string& out)>;

// Writes at `path` an archive holding the single entry `entryName` (UTF-8),
// deflated at `level` (1 fastest .. 9 smallest), whose `entrySize` bytes
// `produce` supplies a piece at a time. The archive goes straight to a
// temporary file in path's folder that replaces path once complete: on any
// failure nothing is left behind and path is untouched. A failure of the
// archive throws FileError with `failure` + ": " + the reason; a failure of
// the file throws its FileError; an exception from `produce` is passed on.
void WriteZipStream(const std::string& path, const std::string& entryName, std::uint64_t entrySize,
                    const ZipEntryProducer& produce, int level, const std::string& failure);

}  // namespace sky
