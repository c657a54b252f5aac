/*
 * Builds the instrument's factory tone table at compile time, lays it into the audio grid and
 * reads the grid's cells back as checked values. Frequencies are interpolated between the
 * whole-rate keys for each tenth of m/s, and off-times follow a piecewise line. AudioGridRecord
 * calls AudioGridValue, which calls AudioValue for each column, so a bad cell throws a
 * ConversionError that names the climb rate and the column.
 */
#include "data/AudioTable.h"

#include <charconv>
#include <stdexcept>

#include "data/Errors.h"
#include "data/NumberFormat.h"
#include "data/ShownText.h"

namespace sky {
namespace {

// Frequencies at the whole climb rates -12, -11, ..., +12 m/s.
constexpr std::array<int, 25> kKeyHertz = {308, 311, 313, 316, 321, 325, 329, 338, 347,
                                           357, 379, 446, 446, 521, 595, 658, 694, 735,
                                           758, 781, 810, 828, 847, 866, 887};

// Rate t in tenths of m/s (-120 to 120).
constexpr int DefaultHertz(int t) {
  // t + 120 runs from 0 to 240, so this division never sees a negative value. For example, t =
  // -115 gives whole 0 and tenths 5, and so 308 + 3 * 5 / 10 = 309.
  const int whole = (t + 120) / 10;  // index of the whole rate at or below t
  const int tenths = (t + 120) % 10;
  // An exact whole rate returns early. At t = 120 (whole 24) this also keeps whole + 1 from
  // reading past the 25 keys.
  if (tenths == 0) return kKeyHertz[static_cast<std::size_t>(whole)];
  const int low = kKeyHertz[static_cast<std::size_t>(whole)];
  const int high = kKeyHertz[static_cast<std::size_t>(whole + 1)];
  return low + (high - low) * tenths / 10;  // the keys never fall: no negative quotient
}

// Tenths of m/s in, milliseconds out: 0 at -1.0 m/s and below, rising 30 per tenth to 300 at 0.0,
// falling 7 per tenth to 230 at +1.0, then 5 per tenth to 30 at +5.0, and 30 above that.
constexpr int DefaultTOff(int t) {
  if (t <= -10) return 0;
  if (t <= 0) return 30 * (t + 10);
  if (t <= 10) return 300 - 7 * t;
  if (t <= 50) return 230 - 5 * (t - 10);
  return 30;
}

constexpr std::array<AudioRecord, kAudioRates> MakeDefaults() {
  std::array<AudioRecord, kAudioRates> table{};
  for (int i = 0; i < kAudioRates; ++i) {
    // Index 0 is -12.0 m/s and index 120 is 0.0 m/s; every rate gets a tone-on time of 300 ms.
    const int t = i - 120;
    table[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(DefaultHertz(t)), 300,
                                          static_cast<std::uint16_t>(DefaultTOff(t))};
  }
  return table;
}

constexpr std::array<AudioRecord, kAudioRates> kDefaults = MakeDefaults();

const char* const kTitles[aucol::kCount] = {"m/s", "Hz", "TOn", "TOff"};

}  // namespace

const std::array<AudioRecord, kAudioRates>& AudioDefaults() { return kDefaults; }

std::string AudioRateText(int row) {
  return FormatPattern("+00.00;-00.00;00.00", (row - kAudioZeroRow) / 10.0);
}

void InitAudioGrid(StringGrid& grid) {
  GridUpdate update(grid);
  grid.SetColCount(0);
  grid.SetRowCount(kAudioGridRows);
  grid.SetColCount(aucol::kCount);
  for (int c = 0; c < aucol::kCount; ++c) grid.SetCell(c, 0, kTitles[c]);
  for (int row = 1; row < kAudioGridRows; ++row) {
    const AudioRecord& rec = kDefaults[static_cast<std::size_t>(row - 1)];
    grid.SetCell(aucol::kRate, row, AudioRateText(row));
    grid.SetCell(aucol::kHertz, row, std::to_string(rec.hertz));
    grid.SetCell(aucol::kTOn, row, std::to_string(rec.tOn));
    grid.SetCell(aucol::kTOff, row, std::to_string(rec.tOff));
  }
}

long AudioValue(std::string_view text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // Only one leading '+' is skipped, because from_chars accepts a '-' but not a '+'.
  if (first != last && *first == '+') ++first;
  long value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // This rejects empty text, a lone "+", text with any character after the digits, and a '-' right
  // after a skipped '+' ("+-5"), which from_chars would otherwise read as negative.
  if (first == last || ec == std::errc::invalid_argument || end != last ||
      (first != text.data() && *first == '-'))
    throw ConversionError("'" + Excerpt(text) + "' is not a valid integer value");
  // invalid_argument was handled above, so any ec left here is an overflow of long. That overflow
  // gets the same range message as a value outside -32768 to 65535.
  if (ec != std::errc() || value < kAudioValueMin || value > kAudioValueMax)
    throw ConversionError("'" + Excerpt(text) + "' is not a value from -32768 to 65535");
  return value;
}

std::uint16_t AudioValueBits(std::string_view text) {
  // Masking maps -1 and 65535 to the same bits, 0xFFFF.
  return static_cast<std::uint16_t>(AudioValue(text) & 0xFFFF);
}

long AudioGridValue(const StringGrid& grid, int col, int row) {
  // Column 0 holds the climb-rate text and no value.
  if (col < aucol::kHertz || col > aucol::kTOff)
    throw std::out_of_range("No audio value in column " + std::to_string(col));
  try {
    return AudioValue(grid.Cell(col, row));
  } catch (const ConversionError& e) {
    // The cell's own message is kept and prefixed with the rate and column title, for example
    // "Audio table, +01.50 m/s, Hz: ...".
    throw ConversionError("Audio table, " + Excerpt(grid.Cell(aucol::kRate, row)) + " m/s, " +
                          kTitles[col] + ": " + e.what());
  }
}

AudioRecord AudioGridRecord(const StringGrid& grid, int row) {
  const auto bits = [&](int col) {
    return static_cast<std::uint16_t>(AudioGridValue(grid, col, row) & 0xFFFF);
  };
  return {bits(aucol::kHertz), bits(aucol::kTOn), bits(aucol::kTOff)};
}

}  // namespace sky
