/*
 * Checks the configuration image codec against byte offsets written out in the golden support
 * header rather than against the codec's own parameter table. Decode cases poke bytes into an
 * erased image with PutRowBytes, decode into a MapConfigEditor and compare the shown value, item
 * index or text. Encode cases set controls, encode, and read the row back with GetRowBytes. Sweeps
 * push every in-range stored value and thousands of random images through decode-then-encode in
 * metres and feet. Further tests cover unit switching through ChangeConfigUnits and the split of
 * an image into upload blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "data/ConfigImageCodec.h"
#include "data/ConfigParams.h"
#include "data/ConfigUploadBlocks.h"
#include "data/Errors.h"
#include "data/MapConfigEditor.h"
#include "data/MemoryMap.h"
#include "data/UpperHex.h"
#include "tests/support/ConfigGolden.h"

namespace sky {
namespace {

// Looks up a parameter row by code and throws std::logic_error carrying the code when it is
// absent, so a misspelt code in a case fails loudly instead of dereferencing null.
const TConfigAddr& Row(const char* code) {
  const TConfigAddr* row = FindConfigParam(code);
  if (!row) throw std::logic_error(code);
  return *row;
}

using test::GoldenRowBytes;

// The bytes of a row are placed and read at the offsets written out in
// tests/support/ConfigGolden.h, never at those of our own table.

void PutRowBytes(MemoryStream& image, const TConfigAddr& row, const std::vector<int>& values) {
  // One value is written per golden offset, so the counts must match; on a mismatch the assertion
  // returns before any byte changes.
  const std::vector<int> at = GoldenRowBytes(row.Code);
  ASSERT_EQ(at.size(), values.size()) << row.Code;
  // The bytes are copied out, patched, and a new stream is built from them; each value is cast to
  // char, so entries are expected in 0..255.
  std::string bytes = image.Bytes();
  for (std::size_t i = 0; i < at.size(); ++i) bytes[at[i]] = static_cast<char>(values[i]);
  image = MemoryStream(bytes);
}

// Reads the row's bytes at the golden offsets as unsigned 0..255 values in offset order, so the
// result compares directly with GoldenCase::bytes; at() throws if the image is shorter than an
// offset.
std::vector<int> GetRowBytes(const MemoryStream& image, const TConfigAddr& row) {
  std::vector<int> out;
  for (int at : GoldenRowBytes(row.Code))
    out.push_back(static_cast<std::uint8_t>(image.Bytes().at(at)));
  return out;
}

// Decodes into a fresh editor, then encodes over a stream holding the same bytes, so anything the
// codec does not write passes through; the result is one load-then-save cycle in the given unit.
MemoryStream RoundTrip(const MemoryStream& image, int units) {
  MapConfigEditor editor(units);
  DecodeConfigImage(image, editor, units);
  MemoryStream out(image.Bytes());
  EncodeConfigImage(out, editor, units);
  return out;
}

using Shown = std::variant<double, int, std::string>;  // spin value, item index, text
// Bit flags: kBoth is kDecode | kEncode, and the loop tests each bit with &, so a kBoth case runs
// both halves.
enum Direction { kDecode = 1, kEncode = 2, kBoth = 3 };

// One row's expected pairing of stored bytes and shown value; the alternative held in shown picks
// which editor getter or setter the loop uses.
struct GoldenCase {
  const char* code;
  int units;
  int direction;
  std::vector<int> bytes;  // at the row's offsets, high byte first
  Shown shown;
  // For example, PILO set to "ABCD" is expected to read "ABCD  " after encoding.
  const char* textAfterEncode = nullptr;  // the control's text once encoded
};

TEST(ConfigImageCodec, GoldenBytes) {
  // Six erased bytes, filling the three-word polar rows and the six-character text rows.
  const std::vector<int> ff6 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Worked pairs: VUP stores 0x000A = 10 and shows 0.10; KBAR -20.0 stores 0xFF38, which is -200
  // as a signed word; UTCO 0xFFFE is -2, but 0xFFFF is taken as erased and decodes to the default
  // 2. ELVS decodes to 100 both below Min and above Max instead of to the nearer limit. Polar
  // words are unsigned (0x8000 shows 32768), and 0xFF text bytes show as spaces.
  const GoldenCase cases[] = {
      {"VUP", 0, kBoth, {0x00, 0x0A}, 0.10},
      {"UTCO", 0, kBoth, {0xFF, 0xFE}, -2.0},
      {"UTCO", 0, kEncode, {0xFF, 0xFF}, -1.0},
      {"UTCO", 0, kDecode, {0xFF, 0xFF}, 2.0},  // -1 reads as erased: the default
      {"KBAR", 0, kEncode, {0xFF, 0xFF}, -0.1},
      {"KBAR", 0, kDecode, {0xFF, 0xFF}, 0.0},
      {"KBAR", 0, kBoth, {0xFF, 0x38}, -20.0},
      {"ELVS", 0, kDecode, {0x00, 0x05}, 100.0},  // below Min
      {"ELVS", 0, kDecode, {0x07, 0xD0}, 100.0},  // above Max
      {"ELVS", 1, kDecode, {0x07, 0xD0}, 100.0},  // metres whatever the unit
      {"CTRS", 0, kDecode, {0x00, 0x00}, 36.0},
      {"MCRE", 0, kBoth, {0x00, 0x01}, 0.1},   // exactly Min
      {"VPT", 0, kEncode, {0x00, 0xE6}, 2.3},  // 2.3 x 100 is 230 through single precision
      {"VDN", 0, kBoth, {0x00, 0xFA}, 2.50},
      {"VDN", 1, kBoth, {0x00, 0xFA}, 8.20},  // 8.2021 ft/s shown with two decimals
      {"VUP", 1, kBoth, {0x00, 0x0A}, 0.33},
      {"RDS", 1, kBoth, {0x00, 0x05}, 1.6},    // 0.5 m/s
      {"RDS", 1, kDecode, {0xFF, 0xFF}, 1.6},  // the default in feet per second
      {"LANG", 0, kBoth, {0x00, 0x0D}, 13},    // "LN3"
      {"LANG", 0, kDecode, {0x00, 0x0E}, 1},   // no such item: "UK"
      {"LANG", 0, kDecode, {0xFF, 0xFF}, 1},
      {"RECM", 0, kDecode, {0x80, 0x00}, 2},
      {"TELE", 0, kBoth, {0x00, 0x08}, 8},
      {"P1", 0, kDecode, ff6, std::string("0000.0000.0000")},
      {"P1", 0, kBoth, {0x03, 0x89, 0x06, 0x3F, 0x03, 0x41}, std::string("0905.1599.0833")},
      {"P2", 0, kBoth, {0x00, 0xA7, 0x01, 0x16, 0x00, 0xD7}, std::string("0167.0278.0215")},
      {"P3", 0, kBoth, {0x80, 0x00, 0x00, 0x01, 0x27, 0x10}, std::string("32768.0001.10000")},
      {"PILO", 0, kDecode, ff6, std::string("      ")},
      {"PILO", 0, kEncode, {'A', 'B', 'C', 'D', ' ', ' '}, std::string("ABCD"), "ABCD  "},
      {"GID", 0, kBoth, {'I', '-', 'A', 'B', 'C', 'D'}, std::string("I-ABCD")},
      {"GTYP", 0, kDecode, {'X', 0xFF, 'Y', 0xFF, 0xFF, 0xFF}, std::string("X Y   ")},
      {"GTYP", 0, kBoth, {'G', 'L', 'I', 'D', 'E', 'R'}, std::string("GLIDER")},  // 242 to 247
      {"PILO", 0, kBoth, {'P', 'I', 'L', 'O', 'T', '1'}, std::string("PILOT1")},  // 32 to 37
  };
  // Every case gets its own erased image from NewConfigImage and its own editor, so no case sees
  // state left by another.
  for (const GoldenCase& c : cases) {
    const TConfigAddr& row = Row(c.code);
    SCOPED_TRACE(std::string(c.code) + " units " + std::to_string(c.units));
    // Only the row under test is patched; the other rows stay erased and are not checked.
    if (c.direction & kDecode) {
      MemoryStream image = NewConfigImage();
      PutRowBytes(image, row, c.bytes);
      MapConfigEditor editor(c.units);
      DecodeConfigImage(image, editor, c.units);
      // Compared within 1e-9, since shown values such as 0.10 are doubles.
      if (auto* v = std::get_if<double>(&c.shown)) {
        EXPECT_NEAR(editor.GetValue(c.code), *v, 1e-9);
      }
      if (auto* i = std::get_if<int>(&c.shown)) {
        EXPECT_EQ(editor.GetItemIndex(c.code), *i);
      }
      if (auto* t = std::get_if<std::string>(&c.shown)) {
        EXPECT_EQ(editor.GetText(c.code), *t);
      }
    }
    // The control is set through the editor, which applies its own limits and rounding, and only
    // this row's bytes are compared, so how the other rows encode their defaults does not matter.
    if (c.direction & kEncode) {
      MapConfigEditor editor(c.units);
      if (auto* v = std::get_if<double>(&c.shown)) editor.SetValue(c.code, *v);
      if (auto* i = std::get_if<int>(&c.shown)) editor.SetItemIndex(c.code, *i);
      if (auto* t = std::get_if<std::string>(&c.shown)) editor.SetText(c.code, *t);
      MemoryStream image = NewConfigImage();
      EncodeConfigImage(image, editor, c.units);
      EXPECT_EQ(GetRowBytes(image, row), c.bytes);
      if (c.textAfterEncode) {
        EXPECT_EQ(editor.GetText(c.code), c.textAfterEncode);
      }
    }
  }
}

// Codes match without regard to case, and the setters bound values as the controls do: VDN 99
// clamps to 25.0, 1.005 comes back as 1.00, an index with no item leaves -1, and text is cut to
// six characters. GetValue on a combo row throws logic_error and an unknown code throws
// out_of_range.
TEST(MapConfigEditor, FindsControlsIgnoringCaseAndBoundsLikeTheControls) {
  MapConfigEditor editor;
  MemoryStream image = NewConfigImage();
  PutRowBytes(image, Row("CTRS"), {0x00, 0x32});
  DecodeConfigImage(image, editor, 0);
  EXPECT_EQ(editor.GetValue("ctrs"), 50.0);
  EXPECT_EQ(editor.GetValue("CtRs"), 50.0);
  editor.SetValue("vdn", 99.0);  // above the limit
  EXPECT_EQ(editor.GetValue("VDN"), 25.0);
  editor.SetValue("VDN", 1.005);  // rounds as its two-decimal text does
  EXPECT_NEAR(editor.GetValue("VDN"), 1.00, 1e-12);
  editor.SetItemIndex("lang", 14);  // no such item: nothing selected
  EXPECT_EQ(editor.GetItemIndex("LANG"), -1);
  editor.SetText("pilo", "ABCDEFGH");
  EXPECT_EQ(editor.GetText("PILO"), "ABCDEF");
  EXPECT_THROW(editor.GetValue("LANG"), std::logic_error);
  EXPECT_THROW(editor.GetValue("NOPE"), std::out_of_range);
}

// An image one byte short of ConfigParamEnd must be refused with StreamError before any control
// changes: ChangeCount stays 0 and CTRS keeps its default 36. An image of exactly ConfigParamEnd
// bytes decodes.
TEST(ConfigImageCodec, ShortImageIsRefusedBeforeAnyControlChanges) {
  MapConfigEditor editor;
  const MemoryStream image(std::string(ConfigParamEnd - 1, '\0'));
  EXPECT_THROW(DecodeConfigImage(image, editor, 0), StreamError);
  EXPECT_EQ(editor.ChangeCount(), 0);
  EXPECT_EQ(editor.GetValue("CTRS"), 36.0);
  MapConfigEditor ok;
  EXPECT_NO_THROW(DecodeConfigImage(MemoryStream(std::string(ConfigParamEnd, '\0')), ok, 0));
}

TEST(ConfigImageCodec, EncodeKeepsForeignBytesAndGrowsAnEmptyImage) {
  // A fixed seed makes a failing byte reproducible.
  std::mt19937 rng(7);
  std::string bytes(ConfigReadLength, '\0');
  for (char& b : bytes) b = static_cast<char>(rng());
  MemoryStream image(bytes);
  MapConfigEditor editor;
  // An editor with default controls is encoded over random bytes; the size must not change, and
  // every byte outside the golden offsets must be unchanged.
  EncodeConfigImage(image, editor, 0);
  ASSERT_EQ(image.Size(), ConfigReadLength);
  std::vector<bool> owned(ConfigReadLength, false);
  for (const TConfigAddr& row : ConfigParams)
    for (int b : GoldenRowBytes(row.Code)) owned[b] = true;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!owned[i]) {
      EXPECT_EQ(image.Bytes()[i], bytes[i]) << "byte " << i;
    }

  MemoryStream empty;
  // An empty stream grows only to ConfigParamEnd, ending after RECM, whose default item encodes as
  // 0x0002.
  EncodeConfigImage(empty, editor, 0);
  EXPECT_EQ(empty.Size(), ConfigParamEnd);  // RECM at 272 is the last value
  EXPECT_EQ(GetRowBytes(empty, Row("RECM")), (std::vector<int>{0x00, 0x02}));
}

// A P1 text and whether encoding accepts it; when it does, bytes holds the three big-endian words
// expected.
struct PolarCase {
  const char* text;
  bool valid;
  std::vector<int> bytes;
};

// Worked example: "0905.1599.0833" gives 905 = 0x0389, 1599 = 0x063F and 833 = 0x0341. Runs of
// dots act as one separator, dots at either end are ignored, a fourth number is dropped, and 65535
// is the largest accepted. Fewer than three numbers, signs, 65536, a space or an underscore make
// the encode throw ConversionError.
TEST(ConfigImageCodec, PolarTexts) {
  const PolarCase cases[] = {
      {"0905.1599.0833", true, {0x03, 0x89, 0x06, 0x3F, 0x03, 0x41}},
      {"..0905...1599.0833.", true, {0x03, 0x89, 0x06, 0x3F, 0x03, 0x41}},
      {"1.2.3.4", true, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03}},
      {"65535.0.9", true, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x09}},
      {"09_5.1599.0833", false, {}},  // an incomplete masked entry
      {"0905.1599", false, {}},
      {"0905.1599.", false, {}},
      {"", false, {}},
      {"0905.-1.0833", false, {}},
      {"0905.+1.0833", false, {}},
      {"0905.65536.0833", false, {}},
      {"0905.1599.08 3", false, {}},
  };
  for (const PolarCase& c : cases) {
    SCOPED_TRACE(c.text);
    MapConfigEditor editor;
    editor.SetText("P1", c.text);
    // A short PILO shows the padding: a successful encode leaves it as "AB    ".
    editor.SetText("PILO", "AB");
    editor.SetValue("CTRS", 50);
    const MemoryStream before = NewConfigImage();
    MemoryStream image = before;
    if (c.valid) {
      EncodeConfigImage(image, editor, 0);
      EXPECT_EQ(GetRowBytes(image, Row("P1")), c.bytes);
      EXPECT_EQ(editor.GetText("PILO"), "AB    ");
    } else {
      EXPECT_THROW(EncodeConfigImage(image, editor, 0), ConversionError);
      // Nothing half-encoded: neither the rows before P1 nor the padded text.
      EXPECT_EQ(image.Bytes(), before.Bytes());
      EXPECT_EQ(editor.GetText("PILO"), "AB");
    }
  }
}

// ShownLimits gives a row's limits, step, default and decimals as displayed. In unit 1, rows in
// the altitude unit are shown in feet (RDS 0.1..5 m/s becomes 0.3..16.4, default 0.5 becomes 1.6),
// while CTRS keeps 1..99 and default 36.
TEST(ConfigImageCodec, ShownLimitsFollowTheAltitudeUnit) {
  struct Case {
    const char* code;
    int units;
    SpinLimits expected;
  };
  const Case cases[] = {
      {"CTRS", 1, {1, 99, 1, 36, 0}},       {"KBAR", 0, {-20, 20, 0.1, 0, 1}},
      {"RDS", 0, {0.1, 5, 0.1, 0.5, 1}},    {"RDS", 1, {0.3, 16.4, 0.1, 1.6, 1}},
      {"VUP", 0, {0, 2, 0.01, 0.1, 2}},     {"VUP", 1, {0, 6.56, 0.01, 0.33, 2}},
      {"VDN", 1, {0, 82.02, 0.01, 8.2, 2}}, {"VPT", 1, {0, 49.21, 0.01, 1.64, 2}},
  };
  for (const Case& c : cases) {
    const SpinLimits got = ShownLimits(Row(c.code), c.units);
    SCOPED_TRACE(std::string(c.code) + " units " + std::to_string(c.units));
    EXPECT_DOUBLE_EQ(got.Min, c.expected.Min);
    EXPECT_DOUBLE_EQ(got.Max, c.expected.Max);
    EXPECT_DOUBLE_EQ(got.Step, c.expected.Step);
    EXPECT_DOUBLE_EQ(got.Default, c.expected.Default);
    EXPECT_EQ(got.Decimals, c.expected.Decimals);
  }
}

// Every stored value inside a row's limits survives a decode and an encode
// unchanged, in metres and in feet.
TEST(ConfigImageCodec, EveryInRangeValueRoundTrips) {
  // For each spin row in both units, every stored integer from lround(Min*scale) to
  // lround(Max*scale) is decoded and re-encoded and must come back as the same bytes. One editor
  // is reused across values, so each decode must replace the previous value.
  for (int units : {0, 1}) {
    for (const TConfigAddr& row : ConfigParams) {
      if (row.Control != "SP") continue;
      const int scale = ParamScale(row);
      const int lo = static_cast<int>(std::lround(row.Min * scale));
      const int hi = static_cast<int>(std::lround(row.Max * scale));
      MapConfigEditor editor(units);
      for (int s = lo; s <= hi; ++s) {
        if (s == -1) continue;  // 0xFFFF reads as erased
        MemoryStream image = NewConfigImage();
        // High byte first; the masks turn a negative value such as -200 into 0xFF, 0x38.
        PutRowBytes(image, row, {(s >> 8) & 0xFF, s & 0xFF});
        DecodeConfigImage(image, editor, units);
        MemoryStream out(image.Bytes());
        EncodeConfigImage(out, editor, units);
        ASSERT_EQ(GetRowBytes(out, row), GetRowBytes(image, row))
            << row.Code << " stored " << s << " units " << units;
      }
    }
  }
}

// Any value a feet spin edit accepts stores a metric value inside the limits.
TEST(ConfigImageCodec, EveryFeetValueStoresInsideTheMetricLimits) {
  // For each row shown in the altitude unit, every value the feet spin offers, Min plus a whole
  // number of Steps, is encoded; the stored word divided by the scale must lie within the metric
  // limits, allowing 1e-6.
  for (const TConfigAddr& row : ConfigParams) {
    if (!UsesAltitudeUnit(row)) continue;
    const SpinLimits lim = ShownLimits(row, 1);
    // Rounded to the nearest whole count so that a quotient landing just under an integer does not
    // lose the last step.
    const int steps = static_cast<int>(std::lround((lim.Max - lim.Min) / lim.Step));
    MapConfigEditor editor(1);
    for (int i = 0; i <= steps; ++i) {
      editor.SetValue(std::string(row.Code), lim.Min + i * lim.Step);
      MemoryStream image = NewConfigImage();
      EncodeConfigImage(image, editor, 1);
      const std::vector<int> b = GetRowBytes(image, row);
      // The int16_t cast reads the two bytes as a signed word, so 0xFF38 gives -200.
      const int stored = static_cast<std::int16_t>((b[0] << 8) | b[1]);
      const double metric = static_cast<double>(stored) / ParamScale(row);
      ASSERT_GE(metric, row.Min - 1e-6)
          << row.Code << " shown " << editor.GetValue(std::string(row.Code));
      ASSERT_LE(metric, row.Max + 1e-6)
          << row.Code << " shown " << editor.GetValue(std::string(row.Code));
    }
  }
}

// A random image: random bytes everywhere, then each parameter erased, random
// or inside its limits. Returns the bytes a decode and encode must keep.
std::vector<bool> FillRandomImage(std::mt19937& rng, std::string& bytes) {
  // Random bytes throughout, so the gaps between parameters hold noise that the codec must leave
  // alone.
  bytes.assign(ConfigReadLength, '\0');
  for (char& b : bytes) b = static_cast<char>(rng());
  std::vector<bool> kept(bytes.size(), true);
  for (const TConfigAddr& row : ConfigParams) {
    // Each golden offset draws its own choice: 0 erased, 1 any word, 2 or 3 a value inside the
    // row.
    for (const int off : test::GoldenRow(row.Code).Offsets) {
      const int choice = static_cast<int>(rng() % 4);
      if (row.Control == "ED") {
        // Text rows are per byte: an 0xFF byte is not kept, because it decodes as a space and
        // encodes back as one; any other byte must survive.
        if (choice == 0) bytes[off] = '\xFF';
        kept[off] = bytes[off] != '\xFF';
        continue;
      }
      int value = static_cast<int>(rng() & 0xFFFF);  // choice 1: anything
      bool inRange = false;
      if (choice == 0) {
        value = 0xFFFF;
      } else if (choice >= 2) {
        inRange = true;
        if (row.Control == "SP") {
          const int lo = static_cast<int>(std::lround(row.Min * ParamScale(row)));
          const int hi = static_cast<int>(std::lround(row.Max * ParamScale(row)));
          value = lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
          // A stored -1 is written as 0xFFFF and reads as erased, so it cannot be expected back.
          if (value == -1) inRange = false;
        } else if (row.Control == "CB") {
          // Any index below the item count is a listed item.
          value = static_cast<int>(rng() % ParamItems(row).size());
        } else {
          // Controls other than spin and combo get a value below 10000, which counts as in range.
          value = static_cast<int>(rng() % 10000);
        }
      } else if (row.Control == "CE") {
        inRange = value != 0xFFFF;  // polar numbers keep every value but erased
      }
      // Written high byte first at off and off+1, so for these rows each golden offset starts a
      // 16-bit word.
      bytes[off] = static_cast<char>((value >> 8) & 0xFF);
      bytes[off + 1] = static_cast<char>(value & 0xFF);
      kept[off] = kept[off + 1] = inRange;
    }
  }
  return kept;
}

// Across 3000 random images, kept bytes must be unchanged, the metre and feet round trips must
// give identical images, and a second round trip of either result must change nothing.
TEST(ConfigImageCodec, RandomImagesRoundTripInMetresAndFeet) {
  std::mt19937 rng(20261212);
  std::string bytes;
  for (int iteration = 0; iteration < 3000; ++iteration) {
    const std::vector<bool> kept = FillRandomImage(rng, bytes);
    const MemoryStream image(bytes);
    const MemoryStream metres = RoundTrip(image, 0);
    const MemoryStream feet = RoundTrip(image, 1);
    ASSERT_EQ(metres.Size(), image.Size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (kept[i]) {
        ASSERT_EQ(metres.Bytes()[i], bytes[i]) << "iteration " << iteration << " @" << i;
      }
    ASSERT_EQ(feet.Bytes(), metres.Bytes()) << "iteration " << iteration;
    ASSERT_EQ(RoundTrip(metres, 0).Bytes(), metres.Bytes()) << "iteration " << iteration;
    ASSERT_EQ(RoundTrip(feet, 1).Bytes(), feet.Bytes()) << "iteration " << iteration;
  }
}

TEST(ConfigImageCodec, ChangingUnitsConvertsTheShownValues) {
  MemoryStream erased = NewConfigImage();
  PutRowBytes(erased, Row("VDN"), {0x00, 0xFA});
  PutRowBytes(erased, Row("RDS"), {0x00, 0x0F});
  MemoryStream image = RoundTrip(erased, 0);  // every value present
  const std::string original = image.Bytes();
  MapConfigEditor editor(0);
  DecodeConfigImage(image, editor, 0);
  editor.SetValue("VUP", 1.9);  // an edit not yet in the image
  // Passed to ChangeConfigUnits so the editor's own unit is switched as part of the change.
  auto rebound = [&editor](int units) { editor.SetUnits(units); };

  // VDN stored 250 (2.50 m/s) shows 8.20 ft/s, RDS stored 15 shows 4.9, and the unsaved VUP edit
  // of 1.9 shows 6.23; CTRS has no unit and stays 36.
  ChangeConfigUnits(image, editor, 0, 1, rebound);
  EXPECT_NEAR(editor.GetValue("VDN"), 8.20, 1e-9);
  EXPECT_NEAR(editor.GetValue("RDS"), 4.9, 1e-9);
  EXPECT_NEAR(editor.GetValue("VUP"), 6.23, 1e-9);  // above the metric limit 2
  EXPECT_NEAR(editor.GetValue("CTRS"), 36, 1e-9);

  // Switching back restores 2.5, 1.5 and 1.9, and the image now differs from the first round trip
  // only in VUP's word.
  ChangeConfigUnits(image, editor, 1, 0, rebound);
  EXPECT_NEAR(editor.GetValue("VDN"), 2.5, 1e-9);
  EXPECT_NEAR(editor.GetValue("RDS"), 1.5, 1e-9);
  EXPECT_NEAR(editor.GetValue("VUP"), 1.9, 1e-9);
  std::string expected = original;
  // VUP's word sits at image offsets 4 and 5; 1.90 at scale 100 stores 190.
  expected[4] = 0x00;
  expected[5] = static_cast<char>(190);  // VUP 1.90 m/s; every other byte as it was
  EXPECT_EQ(image.Bytes(), expected);
}

// The unfinished masked P2 text makes the change throw ConversionError; the image, the change
// count, VDN and the unpadded PILO must all be as before.
TEST(ConfigImageCodec, FailedUnitChangeKeepsImageAndControls) {
  MemoryStream image = NewConfigImage();
  MapConfigEditor editor(0);
  DecodeConfigImage(image, editor, 0);
  editor.SetValue("VDN", 3.0);
  editor.SetText("PILO", "AB");
  editor.SetText("P2", "0167.02_8.0215");
  const std::string before = image.Bytes();
  const int changes = editor.ChangeCount();
  EXPECT_THROW(ChangeConfigUnits(image, editor, 0, 1), ConversionError);
  EXPECT_EQ(image.Bytes(), before);
  EXPECT_EQ(editor.ChangeCount(), changes);
  EXPECT_EQ(editor.GetValue("VDN"), 3.0);
  EXPECT_EQ(editor.GetText("PILO"), "AB");
}

// With an empty stream the change still converts the shown values, VPT 1.0 m/s to 3.28 ft/s and
// the VDN default to 8.20, yet the stream stays empty.
TEST(ConfigImageCodec, UnitChangeWithoutImageConvertsButMakesNoImage) {
  MemoryStream image;  // nothing downloaded or loaded
  MapConfigEditor editor(0);
  editor.SetValue("VPT", 1.0);
  ChangeConfigUnits(image, editor, 0, 1, [&editor](int units) { editor.SetUnits(units); });
  EXPECT_EQ(image.Size(), 0u);
  EXPECT_NEAR(editor.GetValue("VPT"), 3.28, 1e-9);
  EXPECT_NEAR(editor.GetValue("VDN"), 8.20, 1e-9);  // the default, in feet
}

// ConfigUploadBlocks yields fifteen (offset, hex text) pairs in golden table order, each text the
// upper-case hex of that range's bytes, 170 bytes in all; a 273-byte image is refused with
// StreamError.
TEST(ConfigUploadBlocks, FifteenRangesInTableOrder) {
  std::mt19937 rng(3);
  std::string bytes(ConfigReadLength, '\0');
  for (char& b : bytes) b = static_cast<char>(rng());
  const auto blocks = ConfigUploadBlocks(MemoryStream(bytes));
  ASSERT_EQ(blocks.size(), 15u);
  std::size_t total = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const test::GoldenRange& range = test::kGoldenUploadRanges[i];
    EXPECT_EQ(blocks[i].first, range.Offset);
    std::string hex;  // the range's bytes as upper-case hex, written out here
    for (int at = range.Offset; at < range.Offset + range.Length; ++at) {
      const auto b = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(at)]);
      // High nibble first, then low, two characters per byte.
      hex += "0123456789ABCDEF"[b >> 4];
      hex += "0123456789ABCDEF"[b & 0x0F];
    }
    EXPECT_EQ(blocks[i].second, hex) << "range " << i + 1;
    // Halving the hex length gives the range's byte count.
    total += blocks[i].second.size() / 2;
  }
  EXPECT_EQ(total, 170u);
  EXPECT_EQ(UpperHex(std::string("\x00\x0a\xff\x9B", 4)), "000AFF9B");
  EXPECT_THROW(ConfigUploadBlocks(MemoryStream(std::string(273, '\0'))), StreamError);
}

}  // namespace
}  // namespace sky
