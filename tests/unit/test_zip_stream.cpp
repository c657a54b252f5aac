/*
 * Checks that WriteZipStream stores one deflated entry from a producer callback, which is called
 * repeatedly to append the next piece to its string. Python's zipfile is run on each archive to
 * check the entry name, the deflate method, the CRC and the bytes. The first test varies piece
 * sizes and content, from compressible text to incompressible noise and nothing at all. The second
 * makes the write fail in five ways: the byte count is off in either direction, the producer
 * throws, the file size limit is hit, or the folder is absent. Each time it expects the earlier
 * archive to be left as it was, with no other file beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/ZipStream.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RunTool.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Sorted file names in folder, used to check that no temporary file is left beside the archive.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Text lines that deflate well, with a pseudo-random part that keeps every
// stretch of the entry different.
std::string Lines(std::size_t bytes) {
  std::string text;
  std::uint32_t x = 12345;
  while (text.size() < bytes) {
    x = x * 1103515245u + 12345u;
    text += "<coordinates>" + std::to_string(x % 100000) + "," + std::to_string(x >> 17) +
            "</coordinates>\n";
  }
  text.resize(bytes);
  return text;
}

// Bytes that deflate cannot shrink.
std::string Noise(std::size_t bytes) {
  std::string text(bytes, '\0');
  std::uint64_t x = 88172645463325252ull;
  for (char& c : text) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x >> 56);
  }
  return text;
}

// Hands out `text` in pieces whose sizes cycle through `sizes`.
ZipEntryProducer PiecesOf(const std::string& text, std::vector<std::size_t> sizes) {
  return [&text, sizes, at = std::size_t{0}, turn = std::size_t{0}](std::string& out) mutable {
    const std::size_t n = std::min(sizes[turn++ % sizes.size()], text.size() - at);
    out.append(text, at, n);
    at += n;
  };
}

// The archive as Python's zipfile module reads it: one entry `name`, deflated,
// whose CRC checks; its bytes are written to `out`. Returns the checker's
// exit status.
int CheckWithPython(const std::string& archive, const std::string& name, const std::string& out,
                    const std::string& log) {
  // The script exits non-zero if an assertion fails or zipfile raises. testzip returns None only
  // when every CRC checks.
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.namelist() == [sys.argv[2]], z.namelist()\n"
      "info = z.getinfo(sys.argv[2])\n"
      "assert info.compress_type == zipfile.ZIP_DEFLATED, info.compress_type\n"
      "assert z.testzip() is None\n"
      "open(sys.argv[3], 'wb').write(z.read(sys.argv[2]))\n";
  return test::RunTool({"/usr/bin/python3", "-c", script, archive, name, out}, log);
}

TEST(ZipStream, AnEntryMadeInPiecesOfAnySizeIsStoredWhole) {
  test::TempDir dir;
  const std::string archive = dir.Path() + "/flight.kmz";
  // The archive already exists, so each case also overwrites a previous file.
  WriteFileAtomic(archive, "previous");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"text in small and uneven pieces", Lines(3'000'000), {1, 7, 8191, 8192, 8193, 100'000}},
      {"text in one piece", Lines(200'000), {200'000}},
      {"bytes that do not shrink", Noise(500'000), {65'536, 3}},
      {"nothing", "", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The size passed is exactly the text's length, so announced and produced bytes agree.
    WriteZipStream(archive, "flight.kml", c.text.size(), PiecesOf(c.text, c.pieces), 1,
                   "Cannot write the archive");
    ASSERT_EQ(CheckWithPython(archive, "flight.kml", dir.Path() + "/entry", dir.Path() + "/log"), 0)
        << ReadWholeFile(dir.Path() + "/log");
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of text.
    EXPECT_TRUE(ReadWholeFile(dir.Path() + "/entry") == c.text);
    fs::remove(dir.Path() + "/entry");
    fs::remove(dir.Path() + "/log");
    // After the checker's files are removed, only the archive may remain, so no temporary file was
    // left behind.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kmz"});
  }
}

// Every failure leaves the previous archive as it was and nothing beside it.
TEST(ZipStream, AFailureLeavesThePreviousArchiveAndNothingElse) {
  test::TempDir dir;
  const std::string archive = dir.Path() + "/flight.kmz";
  const std::string text = Lines(300'000);
  // Rewrites "previous" before each attempt, so each check sees only what that one failure left.
  const auto fails = [&](const std::string& what, const ZipEntryProducer& produce,
                         std::uint64_t size, const std::string& message) {
    SCOPED_TRACE(what);
    WriteFileAtomic(archive, "previous");
    try {
      WriteZipStream(archive, "flight.kml", size, produce, 1, "Cannot write the archive");
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadWholeFile(archive), "previous");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kmz"});
  };
  // Announcing one byte more or one byte less than the producer gives fails with the caller's
  // prefix.
  fails("fewer bytes than announced", PiecesOf(text, {4096}), text.size() + 1,
        "Cannot write the archive: ");
  fails("more bytes than announced", PiecesOf(text, {4096}), text.size() - 1,
        "Cannot write the archive: ");
  // The producer succeeds twice, then throws on its third call, well before 1,000,000 bytes.
  int calls = 0;
  fails(
      "the producer fails",
      [&](std::string& out) {
        if (++calls == 3) throw std::runtime_error("out of points");
        out.assign(4096, 'x');
      },
      1'000'000, "out of points");
  {
    // Noise does not shrink, so 1,000,000 bytes exceed the 64 KiB limit. The error must name the
    // archive's own path. The limit ends with this block.
    test::FileSizeLimit limit(64 * 1024);
    const std::string noise = Noise(1'000'000);
    fails("the disk is full", PiecesOf(noise, {8192}), noise.size(),
          "Cannot write file \"" + archive + "\"");
  }
  // The parent folder does not exist. The call must throw FileError and create nothing in the test
  // folder.
  EXPECT_THROW(WriteZipStream(dir.Path() + "/missing/flight.kmz", "flight.kml", text.size(),
                              PiecesOf(text, {4096}), 1, "Cannot write the archive"),
               FileError);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kmz"});
}

}  // namespace
}  // namespace sky
