#pragma once
// The variometer's tone table as the audio grid holds it: one row per climb
// rate from -12.0 to +12.0 m/s in steps of 0.1 (grid rows 1 to 241), each with
// a tone frequency and the tone's on and off times in milliseconds, all as
// decimal texts. Column 0 holds the climb rate ("-12.00" ... "00.00" ...
// "+12.00"); row 0 holds the titles.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/StringGrid.h"

namespace sky {

namespace aucol {
constexpr int kRate = 0;
constexpr int kHertz = 1;
constexpr int kTOn = 2;
constexpr int kTOff = 3;
constexpr int kCount = 4;
}  // namespace aucol

// Climb rates in the table, and the grid's rows (the title row included).
constexpr int kAudioRates = 241;
constexpr int kAudioGridRows = kAudioRates + 1;
// The grid row of 0.0 m/s; row r holds the rate (r - kAudioZeroRow) / 10.
constexpr int kAudioZeroRow = 121;

// The values a table cell may hold: the instrument keeps 16 bits, and the
// decoder shows an erased value (0xFFFF) as -1.
constexpr long kAudioValueMin = -32768;
constexpr long kAudioValueMax = 65535;

// One climb rate's tone: frequency (Hz), tone-on and tone-off times (ms).
struct AudioRecord {
  std::uint16_t hertz;
  std::uint16_t tOn;
  std::uint16_t tOff;
  bool operator==(const AudioRecord&) const = default;
};

// The instrument's factory table, -12.0 m/s first.
const std::array<AudioRecord, kAudioRates>& AudioDefaults();

// The climb-rate text of a grid row: (row - 121) / 10 with the pattern
// "00.00", "+" before positive rates ("-12.00", "-00.10", "00.00", "+00.10").
std::string AudioRateText(int row);

// Lays the grid out (242 rows, the columns "m/s", "Hz", "TOn", "TOff") and
// fills it with AudioDefaults, inside one update bracket.
void InitAudioGrid(StringGrid& grid);

// A table cell's value: a decimal integer (optional sign, digits only) from
// kAudioValueMin to kAudioValueMax. Throws ConversionError naming the text
// otherwise.
long AudioValue(std::string_view text);
// The same value as the 16 bits the instrument keeps (its low 16 bits).
std::uint16_t AudioValueBits(std::string_view text);

// The value of cell (col, row) of the grid, col 1 to 3; throws
// ConversionError naming the climb rate and the column when the cell holds
// no table value.
long AudioGridValue(const StringGrid& grid, int col, int row);

// Row `row` (1 to 241) of the grid as a record (the values' low 16 bits);
// throws as AudioGridValue.
AudioRecord AudioGridRecord(const StringGrid& grid, int row);

}  // namespace sky
