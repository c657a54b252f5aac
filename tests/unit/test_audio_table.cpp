// The audio grid, its factory defaults and its 1446-byte image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AudioTable.h"
#include "data/AudioTableImage.h"
#include "data/Errors.h"
#include "data/MemoryStream.h"
#include "data/StringGrid.h"

namespace sky {
namespace {

// Each int becomes one byte, cut to its low 8 bits.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// The factory rules, written out here on their own: frequencies between two
// whole rates a and a+1 are key(a) + floor((key(a+1) - key(a)) * k / 10);
// the tone-off time follows five pieces of line.
struct Expected {
  int hertz, tOn, tOff;
};
// Tenths of m/s run from -120 to 120. a is the whole rate at or below tenths, stopped at 12 so
// that keys[a + 13] is never read past the end. E.g. tenths 5 gives a = 0, k = 5 and 446 + (521 -
// 446) * 5 / 10 = 483; tenths -5 gives a = -1, k = 5 and 446 from both keys.
Expected RuleRecord(int tenths) {
  static const int keys[] = {308, 311, 313, 316, 321, 325, 329, 338, 347, 357, 379, 446, 446,
                             521, 595, 658, 694, 735, 758, 781, 810, 828, 847, 866, 887};
  int a = -12;
  while (a < 12 && (a + 1) * 10 <= tenths) ++a;
  const int k = tenths - a * 10;
  const int low = keys[a + 12];
  const int hertz = k == 0 ? low : low + (keys[a + 13] - low) * k / 10;
  // Worked off times: at -5, 30 * 5 = 150; at 1, 300 - 7 = 293; at 50, 230 - 200 = 30, where the
  // last piece takes over.
  int off;
  if (tenths <= -10)
    off = 0;
  else if (tenths <= 0)
    off = 30 * (tenths + 10);
  else if (tenths <= 10)
    off = 300 - 7 * tenths;
  else if (tenths <= 50)
    off = 230 - 5 * (tenths - 10);
  else
    off = 30;
  return {hertz, 300, off};
}

// The climb-rate text of a row, built from the row number alone.
std::string RuleRateText(int row) {
  // t is the rate in tenths, with row 121 at zero. E.g. row 2 gives t = -119 and "-11.90", and row
  // 121 has no sign and gives "00.00".
  const int t = row - 121;
  const int a = t < 0 ? -t : t;
  std::string text = t > 0 ? "+" : t < 0 ? "-" : "";
  text +=
      std::to_string(a / 100) + std::to_string(a / 10 % 10) + "." + std::to_string(a % 10) + "0";
  return text;
}

// The factory table is indexed by tenths + 120, so index 0 is -12.0 m/s.
TEST(AudioTable, TellingRowsOfTheFactoryTable) {
  struct Row {
    int tenths, hertz, tOn, tOff;
  };
  const Row rows[] = {{-120, 308, 300, 0}, {-10, 446, 300, 0}, {-5, 446, 300, 150},
                      {0, 446, 300, 300},  {1, 453, 300, 293}, {5, 483, 300, 265},
                      {10, 521, 300, 230}, {50, 735, 300, 30}, {120, 887, 300, 30}};
  for (const Row& r : rows) {
    const AudioRecord& rec = AudioDefaults()[static_cast<std::size_t>(r.tenths + 120)];
    EXPECT_EQ(rec.hertz, r.hertz) << r.tenths;
    EXPECT_EQ(rec.tOn, r.tOn) << r.tenths;
    EXPECT_EQ(rec.tOff, r.tOff) << r.tenths;
  }
}

TEST(AudioTable, EveryDefaultFollowsTheRules) {
  for (int t = -120; t <= 120; ++t) {
    const Expected e = RuleRecord(t);
    const AudioRecord& rec = AudioDefaults()[static_cast<std::size_t>(t + 120)];
    EXPECT_EQ(rec.hertz, e.hertz) << t;
    EXPECT_EQ(rec.tOn, e.tOn) << t;
    EXPECT_EQ(rec.tOff, e.tOff) << t;
  }
}

// Rates are shown with two digits before the point and two after, with a sign everywhere except at
// zero.
TEST(AudioTable, RateTexts) {
  const std::pair<int, const char*> cases[] = {{1, "-12.00"},   {2, "-11.90"},  {111, "-01.00"},
                                               {120, "-00.10"}, {121, "00.00"}, {122, "+00.10"},
                                               {131, "+01.00"}, {241, "+12.00"}};
  for (const auto& [row, text] : cases) EXPECT_EQ(AudioRateText(row), text) << row;
  for (int row = 1; row <= 241; ++row) EXPECT_EQ(AudioRateText(row), RuleRateText(row)) << row;
}

// The grid has a header row of four titles and 241 data rows; RowText ends each cell with a line
// feed.
void ExpectDefaultGrid(const StringGrid& grid) {
  ASSERT_EQ(grid.RowCount(), 242);
  ASSERT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.RowText(0), "m/s\nHz\nTOn\nTOff\n");
  for (int row = 1; row <= 241; ++row) {
    const Expected e = RuleRecord(row - 121);
    EXPECT_EQ(grid.RowText(row), RuleRateText(row) + "\n" + std::to_string(e.hertz) + "\n" +
                                     std::to_string(e.tOn) + "\n" + std::to_string(e.tOff) + "\n")
        << row;
  }
}

TEST(AudioTable, InitLaysOutAndFillsTheDefaults) {
  StringGrid grid;
  InitAudioGrid(grid);
  ExpectDefaultGrid(grid);
}

TEST(AudioTable, InitRestoresTheDefaultsOverAnyTableInOneRepaint) {
  // A larger grid full of text, which InitAudioGrid has to shrink to 4 by 242 and overwrite in
  // every cell.
  StringGrid grid(7, 300);
  for (int r = 0; r < 300; ++r)
    for (int c = 0; c < 7; ++c) grid.SetCell(c, r, "x" + std::to_string(r));
  int resets = 0, cells = 0;
  // The listener's first callback counts cell changes and the second counts full resets. The
  // defaults must arrive as one reset and no cell notices.
  grid.SetListener({[&](int, int) { ++cells; }, [&] { ++resets; }});
  InitAudioGrid(grid);
  ExpectDefaultGrid(grid);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(cells, 0);
}

TEST(AudioTable, TableValues) {
  struct Case {
    const char* text;
    bool ok;
    long value;
  };
  // Only an optional sign followed by decimal digits is taken, in the range -32768 to 65535.
  // Blanks, fractions, hex, exponents, double signs and overflow are refused.
  const Case cases[] = {{"0", true, 0},
                        {"887", true, 887},
                        {"+12", true, 12},
                        {"-1", true, -1},
                        {"-32768", true, -32768},
                        {"65535", true, 65535},
                        {"65536", false, 0},
                        {"-32769", false, 0},
                        {"", false, 0},
                        {"12.0", false, 0},
                        {" 12", false, 0},
                        {"12 ", false, 0},
                        {"+-1", false, 0},
                        {"--1", false, 0},
                        {"0x10", false, 0},
                        {"1e3", false, 0},
                        {"abc", false, 0},
                        {"-", false, 0},
                        {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    if (c.ok) {
      EXPECT_EQ(AudioValue(c.text), c.value) << c.text;
      // The bits are the value's low 16 bits, so -1 gives 0xFFFF and -32768 gives 0x8000.
      EXPECT_EQ(AudioValueBits(c.text), static_cast<std::uint16_t>(c.value & 0xFFFF)) << c.text;
    } else {
      EXPECT_THROW(AudioValue(c.text), ConversionError) << c.text;
    }
  }
  try {
    AudioValue("abc");
    ADD_FAILURE();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

TEST(AudioImage, EncodingTheDefaultsGivesTheFactoryImage) {
  StringGrid grid;
  InitAudioGrid(grid);
  // The stream starts with old content; the encoder replaces it, leaving exactly 1446 bytes and
  // the position at the end.
  MemoryStream image("old content that goes");
  EncodeAudioImage(image, grid);
  ASSERT_EQ(image.Size(), 1446u);
  EXPECT_EQ(image.Position(), 1446u);
  // Records sit at 6 * (tenths + 120), each holding frequency, on time and off time as 16-bit
  // little-endian values. E.g. BE01 at 660 is 446 Hz at -1.0 m/s.
  const std::pair<std::size_t, std::string> records[] = {
      {0, Bytes({0x34, 0x01, 0x2C, 0x01, 0x00, 0x00})},     // -12.0
      {660, Bytes({0xBE, 0x01, 0x2C, 0x01, 0x00, 0x00})},   // -1.0
      {690, Bytes({0xBE, 0x01, 0x2C, 0x01, 0x96, 0x00})},   // -0.5
      {720, Bytes({0xBE, 0x01, 0x2C, 0x01, 0x2C, 0x01})},   // 0.0
      {726, Bytes({0xC5, 0x01, 0x2C, 0x01, 0x25, 0x01})},   // +0.1
      {750, Bytes({0xE3, 0x01, 0x2C, 0x01, 0x09, 0x01})},   // +0.5
      {780, Bytes({0x09, 0x02, 0x2C, 0x01, 0xE6, 0x00})},   // +1.0
      {1020, Bytes({0xDF, 0x02, 0x2C, 0x01, 0x1E, 0x00})},  // +5.0
      {1440, Bytes({0x77, 0x03, 0x2C, 0x01, 0x1E, 0x00})},  // +12.0
  };
  for (const auto& [offset, bytes] : records)
    EXPECT_EQ(image.View(offset, 6), bytes) << "offset " << offset;
  // Every record, from the rules.
  for (int t = -120; t <= 120; ++t) {
    const Expected e = RuleRecord(t);
    const std::string want =
        Bytes({e.hertz & 0xFF, e.hertz >> 8, e.tOn & 0xFF, e.tOn >> 8, e.tOff & 0xFF, e.tOff >> 8});
    EXPECT_EQ(image.View(static_cast<std::size_t>(t + 120) * 6, 6), want) << t;
  }
}

TEST(AudioImage, DecodeShowsSignedValuesAndEncodesThemBack) {
  std::string bytes;
  // Record i has frequency 0x1000 + i and off time 255 - i, so every record differs; record 240
  // gives 4336 and 15.
  for (int i = 0; i < 241; ++i)
    bytes += Bytes({i, 0x10, 0x2C, 0x01, 0xFF - i, 0x00});  // frequency 0x10ii, off 255 - i
  bytes[0] = bytes[1] = '\xFF';                             // row 1 frequency: erased
  bytes[6 * 7 + 2] = '\x00';                                // row 8 on time: 0x8000
  bytes[6 * 7 + 3] = '\x80';
  MemoryStream image(bytes);
  image.Seek(100);  // the decoder starts at the beginning whatever the position
  StringGrid grid;
  DecodeAudioImage(image, grid);
  EXPECT_EQ(grid.RowText(0), "m/s\nHz\nTOn\nTOff\n");
  // Decoding shows 16-bit values as signed: 0xFFFF reads -1 and 0x8000 reads -32768. Encoding them
  // gives the same bits back.
  EXPECT_EQ(grid.RowText(1), "-12.00\n-1\n300\n255\n");
  EXPECT_EQ(grid.RowText(8), "-11.30\n4103\n-32768\n248\n");
  EXPECT_EQ(grid.RowText(241), "+12.00\n4336\n300\n15\n");
  MemoryStream again;
  EncodeAudioImage(again, grid);
  EXPECT_EQ(again.Bytes(), bytes);
}

TEST(AudioImage, BytesBeyondTheTableAreIgnored) {
  StringGrid defaults;
  InitAudioGrid(defaults);
  MemoryStream image;
  EncodeAudioImage(image, defaults);
  const std::string factory = image.Bytes();
  // Only the first 1446 bytes are read, so re-encoding gives the factory image without the tail.
  MemoryStream longer(factory + "trailing bytes");
  StringGrid grid;
  DecodeAudioImage(longer, grid);
  MemoryStream again;
  EncodeAudioImage(again, grid);
  EXPECT_EQ(again.Bytes(), factory);
}

TEST(AudioImage, AShortImageIsRefusedAndTheGridKept) {
  // Sizes from empty up to one byte short of 1446.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{6}, std::size_t{1440}, std::size_t{1445}}) {
    StringGrid grid(2, 3);
    grid.SetCell(1, 2, "kept");
    int resets = 0;
    grid.SetListener({nullptr, [&] { ++resets; }});
    MemoryStream image(std::string(size, '\x11'));
    try {
      DecodeAudioImage(image, grid);
      ADD_FAILURE() << size;
    } catch (const StreamError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Incomplete audio table: " + std::to_string(size) + " bytes instead of 1446.");
    }
    // The grid's shape, cells and listener all show no change.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.Cell(1, 2), "kept");
    EXPECT_EQ(resets, 0);
  }
}

TEST(AudioImage, ACellThatIsNoTableValueStopsTheEncoding) {
  struct Case {
    int row, col;
    const char* text;
    const char* message;
  };
  // The message names the row's rate text, the column title and the reason; 70000 is a whole
  // number but above 65535.
  const Case cases[] = {
      {1, 1, "abc", "Audio table, -12.00 m/s, Hz: 'abc' is not a valid integer value"},
      {131, 2, "", "Audio table, +01.00 m/s, TOn: '' is not a valid integer value"},
      {241, 3, "70000",
       "Audio table, +12.00 m/s, TOff: '70000' is not a value from -32768 to 65535"},
      {121, 1, "446.5", "Audio table, 00.00 m/s, Hz: '446.5' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    StringGrid grid;
    InitAudioGrid(grid);
    grid.SetCell(c.col, c.row, c.text);
    MemoryStream image("previous");
    try {
      EncodeAudioImage(image, grid);
      ADD_FAILURE() << c.text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A refused cell leaves the stream's old bytes as they were.
    EXPECT_EQ(image.Bytes(), "previous");
  }
  // A grid that is not an audio table at all.
  StringGrid other(2, 2);
  MemoryStream image;
  EXPECT_THROW(EncodeAudioImage(image, other), ConversionError);
}

}  // namespace
}  // namespace sky
