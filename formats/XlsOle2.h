#pragma once
// The OLE2 compound file around an Excel workbook: Excel 5 and 95 keep the
// workbook's records in a stream named "Book", Excel 97-2003 in one named
// "Workbook".
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// The workbook stream of a compound file: "Workbook" when there is one, else
// "Book" (names compared without regard to letter case). Throws FileError
// with the reason when the bytes are no compound file, hold neither stream
// or cannot be read.
std::string ReadXlsWorkbookStream(std::string_view fileBytes);

// A compound file holding the streams, by name, at its root.
struct Ole2Stream {
  std::string name;
  std::string bytes;
};
std::string MakeOle2File(const std::vector<Ole2Stream>& streams);

}  // namespace sky
