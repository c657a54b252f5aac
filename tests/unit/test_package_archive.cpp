// The configuration package: entry names, the page of each slot, the archive
// written (read back by Python's zipfile) and the checks of an archive read
// (archives made here byte by byte, or by Python with compression), and the
// work folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/PackageArchive.h"
#include "formats/PackageEntries.h"
#include "formats/PackageWorkFolder.h"
#include "tests/support/RunTool.h"
#include "tests/support/StoredZip.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using test::ZipMember;

// Gives fixed filler bytes that tests can compare exactly. Each byte mixes the index, the seed and
// the 128-byte block number, so entries made with different seeds differ. The i >> 7 term adds 2
// for every 256 bytes, so the pattern does not simply repeat every 256 bytes. For example, with
// seed 1, byte 0 is 17 and byte 1 is 148.
std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 17 + (i >> 7)) & 0xFF);
  return s;
}

// Lists only the direct children of the folder, not deeper ones. It sorts them so that comparisons
// do not depend on the order in which the directory is iterated.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A name is accepted only with a lowercase two-letter area prefix, exactly three digits, a
// lowercase ".dat" suffix and a slot inside the area's count. Every other name gives an empty
// result rather than an error. The slot cases sit on each area's last valid slot and the one just
// past it, for example hl013 against hl014.
TEST(PackageEntries, NamesOfTheFormOnly) {
  struct Case {
    const char* name;
    // Empty where the name must be rejected.
    std::optional<PackageSlot> slot;
  };
  const Case cases[] = {
      {"cf000.dat", PackageSlot{PackageArea::Config, 0}},
      {"au000.dat", PackageSlot{PackageArea::Audio, 0}},
      {"au001.dat", PackageSlot{PackageArea::Audio, 1}},
      {"hl000.dat", PackageSlot{PackageArea::Help, 0}},
      {"hl013.dat", PackageSlot{PackageArea::Help, 13}},
      {"pg010.dat", PackageSlot{PackageArea::Page, 10}},
      {"rt011.dat", PackageSlot{PackageArea::Route, 11}},
      {"wp003.dat", PackageSlot{PackageArea::Waypoint, 3}},
      {"as000.dat", PackageSlot{PackageArea::Airspace, 0}},
      {"as143.dat", PackageSlot{PackageArea::Airspace, 143}},
      // Slots without a page.
      {"cf001.dat", std::nullopt},
      {"au002.dat", std::nullopt},
      {"hl014.dat", std::nullopt},
      {"pg011.dat", std::nullopt},
      {"rt012.dat", std::nullopt},
      {"wp004.dat", std::nullopt},
      {"as144.dat", std::nullopt},
      {"as999.dat", std::nullopt},
      // Other names.
      {"readme.txt", std::nullopt},
      {"AU000.DAT", std::nullopt},
      {"au000.DAT", std::nullopt},
      {"au000.txt", std::nullopt},
      {"au00.dat", std::nullopt},
      {"au0000.dat", std::nullopt},
      {"au-01.dat", std::nullopt},
      {"au 01.dat", std::nullopt},
      {"xx000.dat", std::nullopt},
      {"au000.dat.bak", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // Puts the failing name in the message, because all cases run in one test.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParsePackageEntryName(c.name), c.slot);
  }
}

TEST(PackageEntries, EveryAreaAndSlotWithItsPage) {
  // The page tables of the instrument's memory map, written out here.
  struct Area {
    PackageArea area;
    const char* prefix;
    std::vector<int> pages;
  };
  // The 144 airspace slots 0 to 143 map to pages 256 to 399 in order.
  std::vector<int> airspace;
  for (int p = 256; p <= 399; ++p) airspace.push_back(p);
  // Help pages run downwards: slot 0 is page 247 and slot 13 is page 234.
  const Area areas[] = {
      {PackageArea::Config, "cf", {0}},
      {PackageArea::Audio, "au", {232, 233}},
      {PackageArea::Help,
       "hl",
       {247, 246, 245, 244, 243, 242, 241, 240, 239, 238, 237, 236, 235, 234}},
      {PackageArea::Page, "pg", {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211}},
      {PackageArea::Route, "rt", {214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225}},
      {PackageArea::Waypoint, "wp", {228, 229, 230, 231}},
      {PackageArea::Airspace, "as", airspace},
  };
  // The set checks that every generated name is distinct. Its size must then equal the full count:
  // 1 + 2 + 14 + 11 + 12 + 4 + 144 = 188.
  std::set<std::string> names;
  for (const Area& a : areas) {
    // ASSERT stops here on a count mismatch, because the page indexing below would then be
    // meaningless.
    ASSERT_EQ(PackageAreaOf(a.area).Slots, int(a.pages.size())) << a.prefix;
    for (std::size_t slot = 0; slot < a.pages.size(); ++slot) {
      char expected[32];
      // %03zu pads the slot to three digits, so Help slot 13 gives "hl013.dat".
      std::snprintf(expected, sizeof expected, "%s%03zu.dat", a.prefix, slot);
      const PackageSlot s{a.area, int(slot)};
      EXPECT_EQ(PackageEntryName(s), expected);
      // Checks the round trip: the name built from a slot parses back to that same slot.
      EXPECT_EQ(ParsePackageEntryName(expected), s);
      EXPECT_EQ(PackageSlotPage(s), a.pages[slot]) << expected;
      names.insert(expected);
    }
  }
  EXPECT_EQ(names.size(), std::size_t(PackageFullEntryCount));
  // 188 - 12 - 4 = 172. The 12 and 4 equal the slot counts of the Route and Waypoint areas.
  EXPECT_EQ(PackageFullEntryCount - 12 - 4, PackageEntryCountWithoutLists);
  // The download sizes: configuration, audio table, help image, flash page.
  EXPECT_EQ(PackageAreaOf(PackageArea::Config).MaxSize, 510u);
  // Only the configuration has a lower bound above one byte. The read checks below refuse any
  // other entry only when it is empty.
  EXPECT_EQ(PackageAreaOf(PackageArea::Config).MinSize, 274u);
  EXPECT_EQ(PackageAreaOf(PackageArea::Audio).MaxSize, 1446u);
  EXPECT_EQ(PackageAreaOf(PackageArea::Help).MaxSize, 2784u);
  for (PackageArea a :
       {PackageArea::Page, PackageArea::Route, PackageArea::Waypoint, PackageArea::Airspace})
    EXPECT_EQ(PackageAreaOf(a).MaxSize, 4096u);
}

// The archive the program writes, as Python's zipfile reads it: every entry
// under its bare name, in order, with its bytes; an existing file is replaced
// whole.
TEST(PackageArchive, WrittenArchiveReadByPython) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/PK-20261210-2105.pkg";
  // An older, larger package at the same name: none of it may remain.
  std::vector<ZipMember> older;
  // 40 entries of 4096 bytes each, far larger than the new package. Any bytes left by writing in
  // place without truncating would show up in what Python reads.
  for (int i = 0; i < 40; ++i)
    older.push_back({"zz" + std::to_string(100 + i) + ".dat", Bytes(4096, i)});
  WriteFileAtomic(path, test::StoredZip(older));

  // The entries are not in name order, so the index-by-index checks prove the writer keeps the
  // given order. The sizes sit at each area's maximum. An all-0xFF page and a page of zeros ending
  // in 0xFF cover the extreme byte values.
  const std::vector<PackageEntry> entries = {
      {"cf000.dat", Bytes(510, 1)},  {"au000.dat", Bytes(1446, 2)},
      {"hl013.dat", Bytes(2784, 3)}, {"pg000.dat", std::string(4096, '\xFF')},
      {"as143.dat", Bytes(4096, 5)}, {"wp003.dat", std::string(4095, '\0') + "\xFF"},
  };
  WritePackageArchive(path, entries);
  std::string why;
  // If Python fails, why receives the reason, and it is printed when the count is wrong.
  const auto read = test::PythonZipEntries(path, dir.Path(), why);
  ASSERT_EQ(read.size(), entries.size()) << why;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read[i].Name, entries[i].Name);
    // EXPECT_TRUE on == keeps gtest from printing both 4 KB binary strings on a mismatch.
    EXPECT_TRUE(read[i].Bytes == entries[i].Bytes) << entries[i].Name;
  }
  // And the program reads it back the same.
  const PackageContents back = ReadPackageArchive(path);
  ASSERT_EQ(back.Entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back.Entries[i].Name, entries[i].Name);
    EXPECT_TRUE(back.Entries[i].Bytes == entries[i].Bytes);
  }
  // Nothing is skipped, because every written name is a package name.
  EXPECT_TRUE(back.Skipped.empty());
  // The folder holds only the package and what the Python helper left behind. No temporary file
  // from the atomic write may remain.
  EXPECT_EQ(NamesIn(dir.Path()),
            std::vector<std::string>({"PK-20261210-2105.pkg", "python-unzip", "python-unzip.log"}));
}

TEST(PackageArchive, WriterTakesPackageNamesOnly) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/p.pkg";
  WriteFileAtomic(path, "previous");
  // The three cases are a path with a parent folder, a name outside the package form, and the same
  // name twice. Each is refused as a whole.
  const std::vector<std::vector<PackageEntry>> refused = {
      {{"../cf000.dat", Bytes(510, 1)}},
      {{"readme.txt", "x"}},
      {{"au000.dat", "a"}, {"au000.dat", "b"}},
  };
  for (const auto& entries : refused) {
    EXPECT_THROW(WritePackageArchive(path, entries), FileError);
    // The earlier content survives, so a refusal happens before the file is replaced.
    EXPECT_EQ(ReadWholeFile(path), "previous");
  }
  // If the parent folder does not exist, the write fails, and the check below shows nothing was
  // created.
  EXPECT_THROW(WritePackageArchive(dir.Path() + "/missing/p.pkg", {{"au000.dat", "a"}}), FileError);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>({"p.pkg"}));
}

// Archives made here: which are taken whole, what is skipped, what refuses
// the whole package and why.
TEST(PackageArchive, ReadChecksTheWholeArchive) {
  // 510 bytes, the configuration's maximum, so it is valid in every case that includes it.
  const std::string cf = Bytes(510, 9);
  struct Case {
    const char* what;
    std::vector<ZipMember> members;
    std::vector<std::string> accepted;  // names, in archive order
    std::vector<std::string> skipped;
    const char* refusal;  // part of the message; nullptr when accepted
  };
  // Names outside the package form, wrong case or slots past an area are only skipped. Any unsafe
  // name, size outside the area's bounds, empty entry or repeated name refuses the whole archive,
  // even next to a valid cf000.dat. An archive with no package entry is refused too. The help
  // sizes 2464 and 2784 are both accepted.
  const Case cases[] = {
      {"configuration only", {{"cf000.dat", cf}}, {"cf000.dat"}, {}, nullptr},
      {"other names skipped",
       {{"readme.txt", "hello"},
        {"au002.dat", Bytes(1446, 1)},
        {"as144.dat", Bytes(4096, 1)},
        {"pg011.dat", Bytes(4096, 1)},
        {"AU000.DAT", "x"},
        {"au001.dat", Bytes(1446, 2)},
        {"cf000.dat", cf}},
       {"au001.dat", "cf000.dat"},
       {"readme.txt", "au002.dat", "as144.dat", "pg011.dat", "AU000.DAT"},
       nullptr},
      {"help entries of the first read and of the whole image",
       {{"hl000.dat", Bytes(2464, 1)}, {"hl001.dat", Bytes(2784, 2)}},
       {"hl000.dat", "hl001.dat"},
       {},
       nullptr},
      {"configuration of the least and the most bytes",
       {{"cf000.dat", Bytes(274, 1)}},
       {"cf000.dat"},
       {},
       nullptr},
      {"an entry of one byte", {{"as007.dat", "\x01"}}, {"as007.dat"}, {}, nullptr},
      {"a skipped entry of any size",
       {{"readme.txt", Bytes(100000, 1)}, {"pg000.dat", Bytes(4096, 1)}},
       {"pg000.dat"},
       {"readme.txt"},
       nullptr},
      {"a parent folder", {{"../x", "x"}, {"cf000.dat", cf}}, {}, {}, "\"../x\" is not a bare"},
      {"a parent folder before a package name",
       {{"cf000.dat", cf}, {"../cf000.dat", cf}},
       {},
       {},
       "\"../cf000.dat\" is not a bare"},
      {"an absolute name", {{"/tmp/x", "x"}, {"cf000.dat", cf}}, {}, {}, "\"/tmp/x\" is not"},
      {"a folder", {{"tmppack/cf000.dat", cf}}, {}, {}, "\"tmppack/cf000.dat\" is not"},
      {"a folder entry", {{"tmppack/", ""}, {"cf000.dat", cf}}, {}, {}, "\"tmppack/\" is not"},
      {"a backslash", {{"..\\x", "x"}, {"cf000.dat", cf}}, {}, {}, "is not a bare"},
      {"a drive", {{"C:x", "x"}, {"cf000.dat", cf}}, {}, {}, "\"C:x\" is not a bare"},
      {"parent alone", {{"..", ""}, {"cf000.dat", cf}}, {}, {}, "\"..\" is not a bare"},
      {"an audio table one byte long",
       {{"au000.dat", Bytes(1447, 1)}},
       {},
       {},
       "au000.dat holds 1447 bytes, more than the 1446"},
      {"a help entry longer than the image",
       {{"hl003.dat", Bytes(2785, 1)}},
       {},
       {},
       "hl003.dat holds 2785 bytes, more than the 2784"},
      {"a page entry longer than a page",
       {{"as143.dat", Bytes(4097, 1)}},
       {},
       {},
       "as143.dat holds 4097 bytes"},
      {"a configuration too long", {{"cf000.dat", Bytes(511, 1)}}, {}, {}, "more than the 510"},
      {"a configuration too short",
       {{"cf000.dat", Bytes(273, 1)}},
       {},
       {},
       "cf000.dat holds 273 bytes, fewer than the 274"},
      {"an empty entry",
       {{"cf000.dat", cf}, {"pg003.dat", ""}},
       {},
       {},
       "pg003.dat holds 0 bytes, fewer than the 1"},
      {"an entry twice",
       {{"au000.dat", Bytes(1446, 1)}, {"au000.dat", Bytes(1446, 2)}},
       {},
       {},
       "an entry name twice"},
      {"nothing of a package",
       {{"readme.txt", "x"}},
       {},
       {},
       "no entry of a configuration package"},
      {"no entry at all", {}, {}, {}, "no entry of a configuration package"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds an uncompressed archive with the members in the given order.
    const std::string archive = test::StoredZip(c.members);
    if (c.refusal == nullptr) {
      const PackageContents read = ParsePackageArchive(archive);
      std::vector<std::string> names;
      for (const PackageEntry& e : read.Entries) {
        names.push_back(e.Name);
        // Each accepted entry must equal the member of the same name byte for byte. The first
        // match is enough, because no accepting case repeats a name.
        const auto member = std::find_if(c.members.begin(), c.members.end(),
                                         [&](const ZipMember& m) { return m.Name == e.Name; });
        EXPECT_TRUE(member != c.members.end() && member->Bytes == e.Bytes) << e.Name;
      }
      // Accepted names keep their archive order, and so do the skipped ones on the next line.
      EXPECT_EQ(names, c.accepted);
      EXPECT_EQ(read.Skipped, c.skipped);
    } else {
      try {
        ParsePackageArchive(archive);
        // Records the failure but goes on to the next case.
        ADD_FAILURE() << "accepted";
      } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        // rfind with position 0 tests only for the common prefix at the start of the message.
        EXPECT_EQ(std::string(e.what()).rfind("The file is no configuration package: ", 0), 0u);
      }
    }
  }
}

TEST(PackageArchive, NamesInMessagesArePrintable) {
  EXPECT_EQ(PrintableEntryName("readme.txt"), "readme.txt");
  // The length 9 is needed because of the embedded NUL, which the char-pointer constructor would
  // stop at. Each control character and DEL becomes one '?'.
  EXPECT_EQ(PrintableEntryName(std::string("a\nb\rc\0d\x7F\x1B", 9)), "a?b?c?d??");
  // A name over 80 characters keeps its first 80 and gains "...". One of exactly 80 is left whole.
  EXPECT_EQ(PrintableEntryName(std::string(81, 'n')), std::string(80, 'n') + "...");
  EXPECT_EQ(PrintableEntryName(std::string(80, 'n')), std::string(80, 'n'));
  // A refusal names the entry printably.
  try {
    // The newline in the name appears as '?' in the message. The entry name therefore cannot begin
    // a line of its own in the message.
    ParsePackageArchive(test::StoredZip({{"x/\nConfiguration upload finished.", "x"}}));
    ADD_FAILURE() << "accepted";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The file is no configuration package: its entry \"x/?Configuration upload "
              "finished.\" is not a bare file name");
  }
}

TEST(PackageArchive, DamagedArchivesAreRefused) {
  // The good archive is accepted first, so each refusal below comes from its damage alone.
  const std::string good = test::StoredZip(
      {{"cf000.dat", Bytes(510, 1)}, {"au000.dat", Bytes(1446, 2)}, {"pg004.dat", Bytes(4096, 3)}});
  ASSERT_EQ(ParsePackageArchive(good).Entries.size(), 3u);
  // The stored bytes of pg004.dat begin after two entries and its header.
  const std::size_t pgData = 30 + 9 + 510 + 30 + 9 + 1446 + 30 + 9;
  ASSERT_EQ(good.substr(pgData, 16), Bytes(4096, 3).substr(0, 16));
  std::string flipped = good;
  // Sizes and headers stay intact, so only the entry's stored checksum no longer matches its
  // bytes.
  flipped[pgData + 1000] ^= 0x40;
  std::string badHeader = good;
  // Breaks the "PK" signature that opens a ZIP local header.
  badHeader[0] = 'X';
  struct Case {
    const char* what;
    std::string archive;
  };
  // Cutting the archive in half loses the central directory. Cutting off the last 10 bytes breaks
  // the end record. Neither input may be taken as partial contents.
  const Case cases[] = {
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut before its end record", good.substr(0, good.size() - 10)},
      {"an entry's byte changed", flipped},
      {"a local header damaged", badHeader},
      {"no zip at all", std::string(600, 'x')},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParsePackageArchive(c.archive);
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      // Only the common prefix is checked, since the detail differs with each kind of damage.
      EXPECT_EQ(std::string(e.what()).rfind("The file is no configuration package: ", 0), 0u)
          << e.what();
    }
  }
}

// A package deflated by another writer (Python's zipfile) reads the same as
// the bytes put in.
TEST(PackageArchive, ReadsDeflatedArchivesOfOtherWriters) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/other.pkg";
  // Writes 144 airspace entries of 4096 - i bytes each, down to 3953, then a configuration of 0 to
  // 254 twice, which is 510 bytes. All are deflated, so the reader must inflate them.
  const char* script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
      "for i in range(144):\n"
      "    z.writestr('as%03d.dat' % i, bytes((i * 7 + k) % 251 for k in range(4096 - i)))\n"
      "z.writestr('cf000.dat', bytes(range(255)) * 2)\n"
      "z.close()\n";
  // The tool must exit with 0, and its log is shown if it does not.
  ASSERT_EQ(test::RunTool({"/usr/bin/python3", "-c", script, path}, dir.Path() + "/log"), 0)
      << ReadWholeFile(dir.Path() + "/log");
  const PackageContents read = ReadPackageArchive(path);
  // 144 airspace entries and one configuration make 145.
  ASSERT_EQ(read.Entries.size(), 145u);
  for (int i = 0; i < 144; ++i) {
    std::string expected;
    for (int k = 0; k < 4096 - i; ++k) expected += char((i * 7 + k) % 251);
    // Reading by index relies on the reader keeping the archive's order.
    EXPECT_TRUE(read.Entries[std::size_t(i)].Bytes == expected) << i;
  }
  std::string cf;
  for (int r = 0; r < 2; ++r)
    for (int b = 0; b < 255; ++b) cf += char(b);
  EXPECT_EQ(read.Entries[144].Name, "cf000.dat");
  EXPECT_TRUE(read.Entries[144].Bytes == cf);
  // Both a missing file and a path that names a folder are refused.
  EXPECT_THROW(ReadPackageArchive(dir.Path() + "/missing.pkg"), FileError);
  EXPECT_THROW(ReadPackageArchive(dir.Path()), FileError);
}

TEST(PackageWorkFolder, FreshEmptyAndRemovedAtTheEnd) {
  test::TempDir dir;
  // The doubled and trailing slashes must still resolve to Kestrix/tmppack.
  const std::string path = dir.Path() + "/Kestrix//tmppack/";
  // Leftovers include both a file and a subfolder.
  fs::create_directories(dir.Path() + "/Kestrix/tmppack/old");
  WriteFileAtomic(dir.Path() + "/Kestrix/tmppack/as000.dat", "left over");
  WriteFileAtomic(dir.Path() + "/Kestrix/tmppack/old/x", "left over");
  {
    // Construction empties the folder of every leftover before use.
    PackageWorkFolder work(path);
    EXPECT_TRUE(work.Files().empty());
    EXPECT_TRUE(NamesIn(dir.Path() + "/Kestrix/tmppack").empty());
    work.Put("pg001.dat", "one");
    work.Put("au000.dat", "two");
    // Files lists names in sorted order, not in the order they were put.
    EXPECT_EQ(work.Files(), std::vector<std::string>({"au000.dat", "pg001.dat"}));
    EXPECT_EQ(work.Get("pg001.dat"), "one");
    // Put refuses anything that is not a bare file name, including the empty name.
    for (const char* name : {"../x", "", "..", "a/b"}) EXPECT_THROW(work.Put(name, "x"), FileError);
    EXPECT_THROW(work.Get("missing.dat"), FileError);
  }
  // The destructor removes tmppack itself but leaves its parent Kestrix.
  EXPECT_EQ(NamesIn(dir.Path() + "/Kestrix"), std::vector<std::string>());
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>({"Kestrix"}));

  // A link in the folder's place is removed, not what it points to.
  fs::create_directories(dir.Path() + "/elsewhere");
  WriteFileAtomic(dir.Path() + "/elsewhere/keep.txt", "keep");
  // A link stands where the work folder goes and points at a folder with a file to keep.
  fs::create_directory_symlink(dir.Path() + "/elsewhere", dir.Path() + "/Kestrix/tmppack");
  {
    PackageWorkFolder work(path);
    // Construction replaces the link with a real, empty folder.
    EXPECT_FALSE(fs::is_symlink(dir.Path() + "/Kestrix/tmppack"));
    EXPECT_TRUE(work.Files().empty());
  }
  // The link's target and its contents are untouched.
  EXPECT_EQ(ReadWholeFile(dir.Path() + "/elsewhere/keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(dir.Path() + "/Kestrix/tmppack"));

  // A folder that cannot be made.
  EXPECT_THROW(PackageWorkFolder(dir.Path() + "/missing/Kestrix//tmppack/"), FileError);
}

}  // namespace
}  // namespace sky
