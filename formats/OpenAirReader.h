#pragma once
// OpenAir airspace files: the records AC (class), AN (name), AL and AH
// (limits), V X= (arc centre), V D= (arc direction), DP (point), DA and DB
// (arcs) and DC (circle). Lines end at CR LF, LF or CR; lines starting with
// "*" and everything from a "*" on are comments; every line is upper-cased,
// so names are stored in upper case. AF, AT, AY, AG, AA, AR, AX, V Z, V W,
// V T and records of other letters than A, V and D are ignored.
#include <string>
#include <string_view>

#include "data/AirSpace.h"
#include "data/Prompter.h"
#include "data/StringGrid.h"

namespace sky {

// The class code of a class text: the first row of SUAClasses whose code
// the text begins with (CTR before C, GP before G; RMZ gives R, CTA C), 0
// when none does. Codes of row 15 and above are not folded here.
int LookupAirspaceClass(std::string_view text);

struct OpenAirResult {
  bool ok = false;
  AirSpaceList airspaces;  // with boxes and centres; empty when !ok
  // When !ok: the zero-based index of the line at fault, and the message:
  // "Parse error at line " + line + CR LF + what was wrong.
  int errorLine = -1;
  std::string message;
};

// Reads a whole OpenAir file. Each AC starts a new airspace with empty
// limits; it ends at the next AC or at the end of the file. An airspace with
// a DC radius is a circle (which may carry points too); otherwise its points
// are closed and it is kept when it has more than 3 of them. Fails, with the
// line, on an unknown A record ("Header token not found."), a V record that
// is no X= with a readable coordinate, D= or Z, W, T ("V token parse
// error."), a DA, DB or DP that does not read ("DA token parse error.", ...),
// and a number that does not convert (DC radius, DA words, coordinate
// pieces) or is no finite value.
OpenAirResult ParseOpenAir(std::string_view bytes);

// Warns once per data row of the grid whose airspace has a lower or an upper
// limit with all four fields 0: "Altitude error at row: " + row +
// " during airspace verification". Rows whose index names no airspace of the
// list are passed over.
void VerifyAirspaceAltitudes(const StringGrid& grid, const AirSpaceList& list, Prompter& prompter);

// Parses the bytes and, only when the whole file reads, replaces the list
// with its airspaces, fills and numbers the grid and verifies the limits;
// true then. A file that does not read is reported with one warning and
// changes nothing (false).
bool ReadOpenAirAirspaces(std::string_view bytes, AirSpaceList& list, StringGrid& grid,
                          Prompter& prompter);
// Reads the file (FileError when it cannot be read), then as
// ReadOpenAirAirspaces.
bool LoadOpenAirAirspaces(const std::string& fileName, AirSpaceList& list, StringGrid& grid,
                          Prompter& prompter);

}  // namespace sky
