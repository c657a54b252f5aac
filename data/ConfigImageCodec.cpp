/*
 * Moves configuration values between the editor controls and the 16-bit big-endian words of the
 * configuration image. It walks ConfigParams in table order and takes each row's byte offsets from
 * the cached Layouts. Encoding writes every row into a working copy of the image, and that copy
 * replaces the caller's image only after all rows have succeeded. The blank-padded "ED" texts
 * reach the editor only after that. Decoding reads each row back and shows the row's default for
 * an erased or out-of-range value, and a unit change is an encode with the old unit followed by a
 * decode with the new one.
 */
#include "data/ConfigImageCodec.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/Endian.h"
#include "data/Errors.h"
#include "data/MemoryMap.h"
#include "data/NumberFormat.h"
#include "data/ShownText.h"

namespace sky {
namespace {

// Each row's offsets and item count, parsed once from the table.
struct RowLayout {
  std::vector<std::uint16_t> offsets;
  int itemCount;
};

// Built on the first call by a function-local static, which C++ initialises once. Entry i belongs
// to ConfigParams[i], so every caller indexes both with the same i.
const std::vector<RowLayout>& Layouts() {
  static const std::vector<RowLayout> layouts = [] {
    std::vector<RowLayout> out;
    for (const TConfigAddr& row : ConfigParams)
      out.push_back({ParamOffsets(row), static_cast<int>(ParamItems(row).size())});
    return out;
  }();
  return layouts;
}

// Only units 1 converts, and only for altitude-unit rows; units 0 or any other code keeps the row
// metric.
bool ShownInFeet(const TConfigAddr& row, int units) { return units == 1 && UsesAltitudeUnit(row); }

// The byte at offset is the high one. The caller must keep offset + 1 inside bytes;
// DecodeConfigImage checks the size against ConfigParamEnd before its first peek.
std::uint16_t PeekU16BE(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[offset]) << 8) |
                                    static_cast<std::uint8_t>(bytes[offset + 1]));
}

// Only the low 16 bits are kept, so a negative stored value such as -5 becomes 0xFFFB, which
// decoding turns back into -5 through int16_t.
void PutU16BE(MemoryStream& image, std::size_t offset, std::int64_t value) {
  image.Seek(offset);
  WriteU16BE(image, static_cast<std::uint16_t>(value & 0xFFFF));
}

// A stored integer from a number computed in double precision: through
// single precision, then truncated toward zero.
std::int64_t TruncateThroughFloat(double value, const TConfigAddr& row) {
  // The float step absorbs double noise before truncation: a shown 1.15 times 100 is
  // 114.99999999999999 in double, which becomes 115.0f and stores 115 instead of 114. The negated
  // comparison also rejects NaN.
  const double t = std::trunc(static_cast<double>(static_cast<float>(value)));
  if (!(std::fabs(t) < 2147483648.0))
    throw ConversionError("The value of " + std::string(row.Code) + " cannot be stored");
  return static_cast<std::int64_t>(t);
}

std::int64_t RoundToStored(double value, const TConfigAddr& row) {
  // Feet rows round instead of truncating so that a value survives the round trip. Stored 150 in a
  // two-decimal row is 1.50 metres per second, shown as 4.92, and 4.92 x 0.3048 x 100 = 149.96
  // rounds back to 150 where truncation would give 149.
  const double r = std::round(value);
  if (!(std::fabs(r) < 2147483648.0))
    throw ConversionError("The value of " + std::string(row.Code) + " cannot be stored");
  return static_cast<std::int64_t>(r);
}

// The words of a polar text: runs of points separate, leading and trailing
// points make no word.
std::vector<std::string> SplitAtPoints(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == '.') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::uint16_t PolarWord(const std::vector<std::string>& words, std::size_t k) {
  // A missing word is taken as empty and so rejected. A sign, any trailing character or a value
  // above 65535 is rejected too, as in "12a" or "70000", while "0012" gives 12.
  const std::string word = k < words.size() ? words[k] : std::string();
  unsigned value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, ec] = std::from_chars(word.data(), end, value);
  if (word.empty() || word.front() == '+' || word.front() == '-' || ec != std::errc() ||
      stop != end || value > 0xFFFF)
    throw ConversionError("'" + Excerpt(word) + "' is not a valid integer value");
  return static_cast<std::uint16_t>(value);
}

struct PaddedText {
  std::string code;
  std::string text;
};

// Encodes every row into image. The padded "ED" texts are collected rather
// than put into the editor, so that a failed encoding changes no control.
void EncodeRows(MemoryStream& image, const ConfigEditor& editor, int units,
                std::vector<PaddedText>& padded) {
  // Rows of any other control kind write nothing. A throw leaves the rows written so far in image,
  // which is why both callers pass a working copy.
  for (std::size_t i = 0; i < ConfigParams.size(); ++i) {
    const TConfigAddr& row = ConfigParams[i];
    const std::string code(row.Code);
    const std::vector<std::uint16_t>& offsets = Layouts()[i].offsets;
    if (row.Control == "SP") {
      const double shown = editor.GetValue(code);
      const double scale = ParamScale(row);
      std::int64_t stored;
      // Feet rows are converted back to metres before scaling and then rounded; metric rows are
      // truncated through float.
      if (ShownInFeet(row, units))
        stored = RoundToStored(shown * MetresPerFoot * scale, row);
      else
        stored = TruncateThroughFloat(shown * scale, row);
      PutU16BE(image, offsets[0], stored);
    } else if (row.Control == "CB") {
      // The stored code is the item index plus the row's Min: index 2 with Min 1 stores 3.
      const double itemCode = static_cast<double>(editor.GetItemIndex(code)) + row.Min;
      PutU16BE(image, offsets[0], TruncateThroughFloat(itemCode, row));
    } else if (row.Control == "CE") {
      const std::vector<std::string> words = SplitAtPoints(editor.GetText(code));
      // One word per offset; words beyond the offset count are ignored.
      for (std::size_t k = 0; k < offsets.size(); ++k)
        PutU16BE(image, offsets[k], PolarWord(words, k));
    } else if (row.Control == "ED") {
      std::string text = editor.GetText(code);
      // A shorter text is padded with blanks to the offset count. A longer one writes only its
      // first characters to the image but goes into padded whole.
      if (text.size() < offsets.size()) text.resize(offsets.size(), ' ');
      for (std::size_t k = 0; k < offsets.size(); ++k) {
        image.Seek(offsets[k]);
        image.WriteByte(static_cast<std::uint8_t>(text[k]));
      }
      // Collected here and set by the caller once the whole encoding has succeeded.
      padded.push_back({code, std::move(text)});
    }
  }
}

}  // namespace

// The value is printed with exactly decimals digits after the point, rounding as the text does,
// and parsed back: 4.92126 with 2 gives "4.92" and so 4.92. The 400-character buffer holds the
// largest finite double in fixed notation; non-finite values and a failed print come back
// unchanged.
double RoundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return value;
  double out = value;
  std::from_chars(buf, res.ptr, out);
  return out == 0.0 ? 0.0 : out;  // no negative zero
}

// Rows of other controls carry only their Default. For feet rows the metric limits are divided by
// MetresPerFoot before rounding: a Max of 10 becomes 32.8084 and, with 2 decimals, 32.81.
SpinLimits ShownLimits(const TConfigAddr& row, int units) {
  if (row.Control != "SP") return {0, 0, 0, row.Default, 0};
  const int decimals = ParamDecimals(row);
  const double step = decimals == 2 ? 0.01 : decimals == 1 ? 0.1 : 1.0;
  double lo = row.Min, hi = row.Max, def = row.Default;
  if (ShownInFeet(row, units)) {
    lo /= MetresPerFoot;
    hi /= MetresPerFoot;
    def /= MetresPerFoot;
  }
  return {RoundToDecimals(lo, decimals), RoundToDecimals(hi, decimals), step,
          RoundToDecimals(def, decimals), decimals};
}

// Every 16-bit value of the fresh image reads 0xFFFF, the erased mark that decoding replaces with
// row defaults.
MemoryStream NewConfigImage() { return MemoryStream(std::string(ConfigReadLength, '\xFF')); }

void EncodeConfigImage(MemoryStream& image, ConfigEditor& editor, int units) {
  // Encodes into a copy, so a throw leaves both image and editor as they were.
  MemoryStream work(image.Bytes());
  std::vector<PaddedText> padded;
  EncodeRows(work, editor, units, padded);
  image = std::move(work);
  // The padded texts are set only after the image has been replaced, so no control changes on
  // failure.
  for (const PaddedText& p : padded) editor.SetText(p.code, p.text);
}

void DecodeConfigImage(const MemoryStream& image, ConfigEditor& editor, int units) {
  const std::string& bytes = image.Bytes();
  // The size is checked before any control is set, so a short image changes nothing.
  if (bytes.size() < ConfigParamEnd)
    throw StreamError("The configuration holds " + std::to_string(bytes.size()) +
                      " bytes, fewer than the " + std::to_string(ConfigParamEnd) + " it needs");
  for (std::size_t i = 0; i < ConfigParams.size(); ++i) {
    const TConfigAddr& row = ConfigParams[i];
    const std::string code(row.Code);
    const std::vector<std::uint16_t>& offsets = Layouts()[i].offsets;
    if (row.Control == "SP") {
      const std::uint16_t raw = PeekU16BE(bytes, offsets[0]);
      // The word is signed: 0xFFFB gives -5, and so -0.05 for a "float" row.
      const auto v = static_cast<std::int16_t>(raw);
      float metric = static_cast<float>(v);
      if (row.ValueType == "float")
        metric /= 100.0f;
      else if (row.ValueType == "dec")
        metric /= 10.0f;
      // The erased mark is tested on raw because, read as int16_t, it is -1, which could lie
      // within a row's limits. The comparison runs in float, the type of Min and Max.
      if (raw == 0xFFFF || metric < row.Min || metric > row.Max) metric = row.Default;
      double shown = metric;
      if (ShownInFeet(row, units)) shown /= MetresPerFoot;
      // Rounding to the spin edit's decimals makes the value passed equal to what the control
      // holds.
      editor.SetValue(code, RoundToDecimals(shown, ParamDecimals(row)));
    } else if (row.Control == "CB") {
      const std::uint16_t raw = PeekU16BE(bytes, offsets[0]);
      const int v = static_cast<std::int16_t>(raw);
      const int count = Layouts()[i].itemCount;
      // The item index is the stored code minus Min: code 3 with Min 1 gives index 2. An index
      // outside the row's item count, such as 2 with two items, shows the Default index instead.
      int index = v - static_cast<int>(row.Min);
      if (raw == 0xFFFF || index < 0 || index >= count) index = static_cast<int>(row.Default);
      editor.SetItemIndex(code, index);
    } else if (row.Control == "CE") {
      std::string text;
      for (std::size_t k = 0; k < offsets.size(); ++k) {
        // The polar numbers are unsigned: 0x8000 and above stay positive so
        // that they are written back as they were read.
        const std::uint16_t raw = PeekU16BE(bytes, offsets[k]);
        // An erased word shows the row's Default as its number. The words are joined with points,
        // the form SplitAtPoints takes apart again.
        const long long value = raw == 0xFFFF ? static_cast<long long>(row.Default) : raw;
        if (k > 0) text += '.';
        text += PadNumber(value, 4);
      }
      editor.SetText(code, text);
    } else if (row.Control == "ED") {
      std::string text;
      for (std::uint16_t offset : offsets) {
        const char c = bytes[offset];
        // Erased bytes (0xFF) show as blanks, the same character that encoding pads with.
        text += static_cast<std::uint8_t>(c) == 0xFF ? ' ' : c;
      }
      editor.SetText(code, text);
    }
  }
}

void ChangeConfigUnits(MemoryStream& image, ConfigEditor& editor, int oldUnits, int newUnits,
                       const std::function<void(int)>& applyUnits) {
  const bool hasImage = image.Size() >= ConfigParamEnd;
  MemoryStream work = hasImage ? MemoryStream(image.Bytes()) : NewConfigImage();
  std::vector<PaddedText> padded;
  // The padded texts are not set here because the decode below sets every "ED" control from the
  // padded bytes in work.
  EncodeRows(work, editor, oldUnits, padded);
  if (applyUnits) applyUnits(newUnits);
  DecodeConfigImage(work, editor, newUnits);
  // The converted copy replaces image only when image held a configuration.
  if (hasImage) image = std::move(work);
}

}  // namespace sky
