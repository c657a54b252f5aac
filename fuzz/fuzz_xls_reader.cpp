// An Excel workbook (.xls): the OLE2 container and the workbook records. The
// input is read as a whole file and also as a bare workbook stream, so that
// the record reader sees inputs the container would rarely let through.
// Every text read must be valid UTF-8, every sheet's cells ordered and
// single, and an audio table the import accepts must encode.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/AudioTableImage.h"
#include "data/Errors.h"
#include "data/MemoryStream.h"
#include "formats/AudioXlsImport.h"
#include "formats/XlsReader.h"

namespace {

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80             ? 1
                          : (b & 0xE0) == 0xC0 ? 2
                          : (b & 0xF0) == 0xE0 ? 3
                          : (b & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

void Check(const sky::XlsWorkbook& book) {
  for (const sky::XlsSheet& sheet : book.sheets) {
    if (!ValidUtf8(sheet.name)) __builtin_trap();
    for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
      const sky::XlsCell& c = sheet.cells[i];
      if (!ValidUtf8(c.text)) __builtin_trap();
      if (i > 0) {
        const sky::XlsCell& p = sheet.cells[i - 1];
        if (p.row > c.row || (p.row == c.row && p.col >= c.col)) __builtin_trap();
      }
    }
  }
  sky::AudioSheetValues values;
  if (!sky::CheckAudioWorkbook(book, values).empty()) return;
  sky::StringGrid grid;
  sky::ApplyAudioSheetValues(grid, values);
  sky::MemoryStream image;
  sky::EncodeAudioImage(image, grid);  // throws (and so fails) on a value the check let through
  if (image.Size() != sky::kAudioImageBytes) __builtin_trap();
}

}  // namespace

// libgsf reports every damaged container on stderr; that is no finding.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    Check(sky::ReadXlsWorkbook(bytes));
  } catch (const sky::FileError&) {
  }
  try {
    Check(sky::ParseXlsWorkbookStream(bytes));
  } catch (const sky::FileError&) {
  }
  return 0;
}
