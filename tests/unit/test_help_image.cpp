// The help key table, the help image codec and the help file (.kxh).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/HelpImageCodec.h"
#include "data/HelpKeys.h"
#include "data/MapHelpEditor.h"
#include "formats/HelpFile.h"
#include "tests/support/HelpGolden.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::GoldenHelpOffset;
using test::kGoldenHelpRows;
using test::kGoldenHelpSlots;

// Each help text owns a slot of exactly 32 bytes, and the test below expects HelpTextSize to equal
// this.
constexpr std::size_t kSlot = 32;
// 2784 bytes is 87 slots of 32, the whole image that the encoder writes.
constexpr std::size_t kImage = 2784;

// An image of blanks with the given slot contents placed at their offsets.
std::string BlankImageWith(const std::vector<std::pair<std::size_t, std::string>>& slots) {
  // Starts from blanks because the encoder writes blanks wherever no text reaches, including the
  // free positions.
  std::string image(kImage, ' ');
  // replace overwrites only bytes.size() bytes, so a short text leaves the rest of its slot blank;
  // e.g. "Month" at 416 fills bytes 416 to 420 and 421 to 447 stay blanks.
  for (const auto& [offset, bytes] : slots) image.replace(offset, bytes.size(), bytes);
  return image;
}

// Callers pass at most 32 bytes; the text is padded on the right with blanks to a full slot.
std::string Padded(const std::string& text) { return text + std::string(kSlot - text.size(), ' '); }

// Returns the 32 bytes of one slot; substr gives fewer if the image ends inside it.
std::string Slot(const std::string& image, std::size_t offset) {
  return image.substr(offset, kSlot);
}

// The table must match the golden rows in order, field by field, so a reordered or renumbered row
// fails here.
TEST(HelpKeys, MatchTheLayoutWrittenOut) {
  ASSERT_EQ(HelpKeys.size(), kGoldenHelpRows.size());
  for (std::size_t i = 0; i < HelpKeys.size(); ++i) {
    // Labels any failure in this iteration with the row's code.
    SCOPED_TRACE(std::string(kGoldenHelpRows[i].Code));
    EXPECT_EQ(HelpKeys[i].Id, kGoldenHelpRows[i].Id);
    EXPECT_EQ(HelpKeys[i].Code, kGoldenHelpRows[i].Code);
    EXPECT_EQ(HelpKeys[i].Offset, GoldenHelpOffset(kGoldenHelpRows[i].Code));
  }
  // Every slot position is owned by at most one row; the nine free ones are these.
  std::vector<std::size_t> free;
  // For each slot position p, counts the rows whose Offset is p * 32: two owners would make texts
  // overwrite each other, and zero marks a free slot.
  for (std::size_t p = 0; p < kGoldenHelpSlots.size(); ++p) {
    int owners = 0;
    for (const THelp& row : HelpKeys) owners += row.Offset == p * kSlot;
    EXPECT_LE(owners, 1) << p;
    if (owners == 0) free.push_back(p * kSlot);
  }
  // Byte offsets of the free slots; e.g. 1280 is slot 40.
  EXPECT_EQ(free, (std::vector<std::size_t>{1280, 1312, 1344, 1472, 1504, 1568, 1920, 1952, 2080}));
  EXPECT_EQ(HelpImageSize, kImage);
  EXPECT_EQ(HelpTextSize, kSlot);
}

// The 78 rows split into three pages of 38, 18 and 22.
TEST(HelpKeys, PagesAndLookUp) {
  int counts[3] = {};
  // Indexes counts by the enum's integer value, so this relies on Main, Advanced and Variometer
  // being 0, 1 and 2.
  for (const THelp& row : HelpKeys) ++counts[static_cast<int>(HelpPageOf(row))];
  EXPECT_EQ(counts[0], 38);
  EXPECT_EQ(counts[1], 18);
  EXPECT_EQ(counts[2], 22);
  // Indices 37, 38 and 56 sit on the page boundaries: the last Main row, then the first row of
  // each later page.
  EXPECT_EQ(HelpPageOf(HelpKeys[37]), HelpPage::Main);        // ALUM, Id 38
  EXPECT_EQ(HelpPageOf(HelpKeys[38]), HelpPage::Advanced);    // PITO, Id 101
  EXPECT_EQ(HelpPageOf(HelpKeys[56]), HelpPage::Variometer);  // V_UP, Id 201
  // Lookup ignores case ("r_ds" finds the row); an unknown code gives nullptr rather than
  // throwing.
  ASSERT_NE(FindHelpKey("r_ds"), nullptr);
  EXPECT_EQ(FindHelpKey("r_ds")->Offset, 512);
  EXPECT_EQ(FindHelpKey("Month")->Offset, 416);
  EXPECT_EQ(FindHelpKey("RDS"), nullptr);  // the configuration's code, not the help's
  EXPECT_EQ(FindHelpKey(""), nullptr);
}

// Decoding an empty stream still sets every row: bytes past the stream's end read as NUL, so each
// text becomes 32 NULs.
TEST(HelpImage, EmptyImageAndEmptyEdits) {
  MapHelpEditor editor;
  DecodeHelpImage(MemoryStream(), editor);
  // 78 changes, one per row of the table.
  EXPECT_EQ(editor.ChangeCount(), 78);
  for (const auto& row : kGoldenHelpRows)
    EXPECT_EQ(editor.GetText(std::string(row.Code)), std::string(kSlot, '\0')) << row.Code;

  // Encoding with every edit empty: 2784 blanks (the free positions are blanks too).
  EXPECT_EQ(EncodeHelpImage(MapHelpEditor()).Bytes(), std::string(kImage, ' '));
}

// Trailing blanks are trimmed on decode and restored on encode, so this slot comes back byte for
// byte.
TEST(HelpImage, VarioUpComesBackAsItWas) {
  // "Vario up" and 24 blanks in the slot of V_UP (offset 0).
  const std::string slot = "Vario up                        ";
  ASSERT_EQ(slot.size(), kSlot);
  const std::string image = BlankImageWith({{0, slot}});
  MapHelpEditor editor;
  DecodeHelpImage(MemoryStream(image), editor);
  EXPECT_EQ(editor.GetText("V_UP"), "Vario up");
  // A slot of only blanks decodes to the empty text.
  EXPECT_EQ(editor.GetText("V_DN"), "");
  EXPECT_EQ(EncodeHelpImage(editor).Bytes(), image);
}

// Leading blanks are also dropped, so re-encoding moves the text to the start of its slot: this
// image does not round-trip unchanged.
TEST(HelpImage, LeadingBlanksAreDropped) {
  MapHelpEditor editor;
  DecodeHelpImage(MemoryStream(BlankImageWith({{1856, "   Display contrast"}})), editor);
  EXPECT_EQ(editor.GetText("CTRS"), "Display contrast");
  EXPECT_EQ(Slot(EncodeHelpImage(editor).Bytes(), 1856), "Display contrast                ");
}

// Only blanks are trimmed: NULs, tabs and bytes above 127 stay where they are.
TEST(HelpImage, OnlyBlanksAreTrimmed) {
  // NUL padding is not blank, so all 25 NULs stay in the decoded text.
  const std::string nulPadded = std::string("Thermal") + std::string(25, '\0');
  const std::string tabbed = Padded("\tSink  alarm \t");
  const std::string latin1 = Padded(
      "H\xF6he \xFC"
      "ber Grund");
  // A full 32-byte text has no padding to trim.
  const std::string full = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  const std::string erased(kSlot, '\xFF');
  const std::string image =
      BlankImageWith({{64, nulPadded}, {96, tabbed}, {128, latin1}, {160, full}, {192, erased}});
  MapHelpEditor editor;
  DecodeHelpImage(MemoryStream(image), editor);
  EXPECT_EQ(editor.GetText("THEZ"), nulPadded);           // 64
  EXPECT_EQ(editor.GetText("ELVM"), "\tSink  alarm \t");  // 96
  EXPECT_EQ(editor.GetText("ELVS"),
            "H\xF6he \xFC"
            "ber Grund");                     // 128
  EXPECT_EQ(editor.GetText("INTE"), full);    // 160
  EXPECT_EQ(editor.GetText("OFSP"), erased);  // 192
  // Only the tabbed slot lost bytes on decode (its trailing blanks), and the encoder pads them
  // back, so the whole image matches.
  EXPECT_EQ(EncodeHelpImage(editor).Bytes(), image);
}

// 2464 is slot 77; slots 77 to 86 are the ten rows past the end of this image.
TEST(HelpImage, ImageOfTheFirstReadOnly) {
  // The first 2464 bytes of a page: the ten rows from offset 2464 on are not reached.
  std::string image(2464, 'x');
  MapHelpEditor editor;
  DecodeHelpImage(MemoryStream(image), editor);
  const std::vector<std::string> high = {"THEA", "PG06", "PG07", "PG08", "PG09",
                                         "PG10", "PG11", "AGLD", "ALUM", "PG12"};
  for (const auto& row : kGoldenHelpRows) {
    const std::string code(row.Code);
    const bool isHigh = std::find(high.begin(), high.end(), code) != high.end();
    // Checks that the high list is exactly the rows at or beyond offset 2464.
    EXPECT_EQ(isHigh, GoldenHelpOffset(code) >= 2464) << code;
    EXPECT_EQ(editor.GetText(code), isHigh ? std::string(kSlot, '\0') : std::string(kSlot, 'x'))
        << code;
  }
  // A slot cut by the image's end: its missing bytes read as NUL.
  DecodeHelpImage(MemoryStream(std::string(2752 + 5, 'y')), editor);
  EXPECT_EQ(editor.GetText("PG12"), std::string(5, 'y') + std::string(27, '\0'));
  EXPECT_EQ(editor.GetText("ALUM"), std::string(kSlot, 'y'));
}

// An image built from texts, literal bytes at the offsets of the table.
TEST(HelpImage, GoldenImage) {
  MapHelpEditor editor;
  editor.SetText("CTRS", "Display contrast");
  editor.SetText("V_UP", "Vario up");
  editor.SetText("THEA", "Thermal assistant");
  editor.SetText("PG12", "Page 12 mode: OFF, STD or USR!!!");  // exactly 32
  // "MONTH" reaches the row coded "Month" because lookup ignores case.
  editor.SetText("MONTH", "Month");
  const std::string expected = BlankImageWith({{1856, "Display contrast"},
                                               {0, "Vario up"},
                                               {2464, "Thermal assistant"},
                                               {2752, "Page 12 mode: OFF, STD or USR!!!"},
                                               {416, "Month"}});
  // The image is always 2784 bytes, whatever the texts.
  const MemoryStream image = EncodeHelpImage(editor);
  EXPECT_EQ(image.Size(), kImage);
  EXPECT_EQ(image.Bytes(), expected);
  // Twice the same.
  EXPECT_EQ(EncodeHelpImage(editor).Bytes(), expected);
}

// A text longer than its slot never reaches the next slot or grows the image.
TEST(HelpImage, TextsStayInTheirSlots) {
  MapHelpEditor editor;
  // 32 characters, one of them of two bytes: 33 bytes.
  const std::string accented =
      "\xC3\xA9"
      "0123456789012345678901234567890";
  ASSERT_EQ(accented.size(), 33u);
  editor.SetText("V_UP", accented);              // offset 0
  editor.SetText("V_DN", "Vario down");          // offset 32
  editor.SetText("PG12", std::string(40, 'z'));  // the last slot
  const std::string image = EncodeHelpImage(editor).Bytes();
  ASSERT_EQ(image.size(), kImage);
  // The cut at 32 bytes falls after the é, so no character is split and the 33rd byte is dropped.
  EXPECT_EQ(Slot(image, 0), accented.substr(0, 32));
  EXPECT_EQ(Slot(image, 32), "Vario down                      ");
  // 40 bytes in the last slot are cut to 32, so the image does not grow past 2784.
  EXPECT_EQ(Slot(image, 2752), std::string(32, 'z'));
}

// FitHelpText always returns 32 bytes: short texts are padded with blanks, long ones are cut, and
// a UTF-8 character that the cut would split is left out and replaced by blanks. E.g. 30 'a' plus
// a three-byte character: two of its bytes fit, so both are dropped and the slot ends in two
// blanks. Bytes that do not form a UTF-8 sequence are cut plainly.
TEST(HelpImage, FitHelpText) {
  struct Case {
    const char* name;
    std::string text;
    std::string slot;
  };
  const std::string a31(31, 'a'), a30(30, 'a'), a32(32, 'a');
  const Case cases[] = {
      {"empty", "", std::string(32, ' ')},
      {"short", "Vario", "Vario" + std::string(27, ' ')},
      {"exactly full", a32, a32},
      {"one byte too long", a32 + "b", a32},
      {"two-byte character at the end fits", a30 + "\xC3\xA9", a30 + "\xC3\xA9"},
      {"two-byte character cut: left out", a31 + "\xC3\xA9", a31 + " "},
      {"three-byte character cut: left out", a30 + "\xE2\x82\xAC", a30 + "  "},
      {"four-byte character cut: left out", a30 + "\xF0\x9F\x98\x80" + "b", a30 + "  "},
      {"not UTF-8: cut at the slot", a31 + "\xE9\xE9", a31 + "\xE9"},
      {"erased bytes", std::string(40, '\xFF'), std::string(32, '\xFF')},
      {"NULs kept", std::string(3, '\0') + "x", std::string(3, '\0') + "x" + std::string(28, ' ')},
      {"trailing blanks kept", "x  ", "x" + std::string(31, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string slot = FitHelpText(c.text);
    EXPECT_EQ(slot.size(), kSlot);
    EXPECT_EQ(slot, c.slot);
  }
}

// Any bytes without leading and trailing blanks come back byte for byte.
TEST(HelpImage, RandomTextsRoundTrip) {
  // A fixed seed makes every run draw the same texts.
  std::mt19937 rng(7);
  for (int run = 0; run < 20; ++run) {
    std::string image(kImage, ' ');
    for (const auto& row : kGoldenHelpRows) {
      std::string slot(kSlot, ' ');
      // A length from 0 to 32 inclusive.
      const std::size_t length = rng() % (kSlot + 1);
      for (std::size_t k = 0; k < length; ++k) slot[k] = static_cast<char>(rng());
      // The first and last written bytes are forced to letters, so decoding has no leading or
      // trailing blank to trim; blanks and NULs can still appear between them.
      if (length > 0) slot[0] = slot[length - 1] = static_cast<char>('A' + rng() % 26);
      image.replace(GoldenHelpOffset(row.Code), kSlot, slot);
    }
    MapHelpEditor editor;
    DecodeHelpImage(MemoryStream(image), editor);
    EXPECT_EQ(EncodeHelpImage(editor).Bytes(), image) << run;
  }
}

// An unknown code throws std::out_of_range from both SetText and GetText, and a refused SetText
// records no change.
TEST(HelpImage, UnknownCodeIsRefused) {
  MapHelpEditor editor;
  EXPECT_THROW(editor.SetText("NONE", "x"), std::out_of_range);
  EXPECT_THROW(editor.GetText("V-UP"), std::out_of_range);
  EXPECT_EQ(editor.ChangeCount(), 0);
  editor.SetText("v_up", "lower case finds it");
  EXPECT_EQ(editor.GetText("V_UP"), "lower case finds it");
}

// Each test gets its own fresh temporary folder, removed with all its contents afterwards.
class HelpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "skybench-kxh-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the writable buffer is passed; it returns
    // nullptr on failure.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(HelpFileTest, SaveAndLoadRoundTrip) {
  MapHelpEditor editor;
  editor.SetText("CTRS", "Display contrast");
  // 0xE4 alone is not UTF-8; the file keeps the byte as it is.
  editor.SetText("LANG", "Sprache w\xE4hlen");  // not UTF-8
  // 32 NULs fill the slot, so no blank padding is added.
  editor.SetText("PG12", std::string(32, '\0'));
  const MemoryStream image = EncodeHelpImage(editor);
  const std::string path = Path("HL-test.kxh");
  SaveHelpFile(path, image);
  // The file is the image unchanged: no header, no checksum.
  EXPECT_EQ(ReadWholeFile(path), image.Bytes());
  const std::string loaded = LoadHelpFile(path);
  EXPECT_EQ(loaded, image.Bytes());
  MapHelpEditor again;
  DecodeHelpImage(MemoryStream(loaded), again);
  for (const auto& row : kGoldenHelpRows)
    EXPECT_EQ(again.GetText(std::string(row.Code)), editor.GetText(std::string(row.Code)));
  // Saving over the file replaces it.
  editor.SetText("CTRS", "Contrast");
  SaveHelpFile(path, EncodeHelpImage(editor));
  // The second save's image replaces the first completely, leaving "Contrast" and 24 blanks in the
  // CTRS slot.
  EXPECT_EQ(Slot(ReadWholeFile(path), 1856), "Contrast" + std::string(24, ' '));
}

// Files of 2784 to 4096 bytes load whole, extra bytes included; anything shorter or longer throws
// FileError with the size in its message.
TEST_F(HelpFileTest, SizesAcceptedAndRefused) {
  struct Case {
    std::size_t size;
    bool accepted;
  };
  const Case cases[] = {{0, false},   {100, false}, {2464, false}, {2783, false}, {2784, true},
                        {2785, true}, {4096, true}, {4097, false}, {20000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string bytes(c.size, 'h');
    const std::string path = Path("size-" + std::to_string(c.size) + ".kxh");
    WriteFileAtomic(path, bytes);
    if (c.accepted) {
      EXPECT_EQ(LoadHelpFile(path), bytes);
      EXPECT_EQ(ParseHelpFile(bytes), bytes);
      continue;
    }
    const std::string message = "Error on help file load. The file holds " +
                                std::to_string(c.size) + " bytes; a help file holds 2784.";
    try {
      LoadHelpFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_THROW(ParseHelpFile(bytes), FileError);
    // A refused load leaves the file untouched.
    EXPECT_EQ(ReadWholeFile(path), bytes);  // the file is left as it was
  }
}

TEST_F(HelpFileTest, UnreadableFiles) {
  EXPECT_THROW(LoadHelpFile(Path("missing.kxh")), FileError);
  fs::create_directory(Path("folder.kxh"));
  EXPECT_THROW(LoadHelpFile(Path("folder.kxh")), FileError);
  // A save into a folder that does not exist fails without leaving anything.
  EXPECT_THROW(SaveHelpFile(Path("no/such/folder.kxh"), MemoryStream(std::string(kImage, ' '))),
               FileError);
  // The failed save leaves no partial folder behind.
  EXPECT_FALSE(fs::exists(Path("no")));
}

}  // namespace
}  // namespace sky
