/*
 * Builds a zip archive byte by byte. For each member it appends a local header and the data to
 * out, while the matching central record collects in a second string. The central directory and
 * the end record that points to it come last. Fields are little-endian through Put16 and Put32.
 * PythonZipEntries reads an archive back with python3 into numbered files and collects them.
 */
#include "tests/support/StoredZip.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/RunTool.h"

namespace sky::test {
namespace {

// The low byte comes first, and bits above 16 are dropped: 0x1234 is written as 34 12.
void Put16(std::string& out, std::uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

// A bitwise CRC over 8 steps per byte. 0u - (crc & 1u) is all ones when the low bit is set, so the
// polynomial is XORed in only then. The standard input "123456789" gives 0xCBF43926.
std::uint32_t ZipCrc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string StoredZip(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (const ZipMember& m : members) {
    // Taken before the header is written, so the central record points at its own local header.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = ZipCrc32(m.Bytes);
    const auto size = static_cast<std::uint32_t>(m.Bytes.size());
    const auto nameLength = static_cast<std::uint32_t>(m.Name.size());
    // Local file header: version 2.0, no flags, stored, time 12:00, date 2024-07-12.
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 12 << 11);
    Put16(out, ((2024 - 1980) << 9) | (7 << 5) | 12);
    Put32(out, crc);
    // Stored data is not compressed, so the compressed and uncompressed sizes are the same value.
    Put32(out, size);
    Put32(out, size);
    Put16(out, nameLength);
    Put16(out, 0);
    out += m.Name;
    out += m.Bytes;
    // Central directory record.
    Put32(central, 0x02014b50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 12 << 11);
    Put16(central, ((2024 - 1980) << 9) | (7 << 5) | 12);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, nameLength);
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, 0);  // external attributes
    Put32(central, offset);
    central += m.Name;
  }
  // Offsets and sizes are 32-bit and counts 16-bit, with no zip64 records, so archives must stay
  // within those limits.
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  // End of central directory.
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(members.size()));
  Put16(out, static_cast<std::uint32_t>(members.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

std::vector<ZipMember> PythonZipEntries(const std::string& path, const std::string& workDir,
                                        std::string& why) {
  // Each entry goes to a numbered file; names.txt lists the names in order.
  const std::string out = workDir + "/python-unzip";
  // The folder is emptied first so files from an earlier call cannot be mistaken for entries of
  // this one.
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  const char* script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "bad = z.testzip()\n"
      "if bad is not None: sys.exit('bad CRC in ' + bad)\n"
      "names = open(sys.argv[2] + '/names.txt', 'w')\n"
      "for i, info in enumerate(z.infolist()):\n"
      "    names.write(info.filename + '\\n')\n"
      "    open('%s/%d.bin' % (sys.argv[2], i), 'wb').write(z.read(info))\n";
  const std::string log = workDir + "/python-unzip.log";
  // Both a bad CRC (through sys.exit) and any Python exception end in a nonzero status, and `why`
  // then gets the log text.
  if (RunTool({"/usr/bin/python3", "-c", script, path, out}, log) != 0) {
    why = ReadAll(log);
    return {};
  }
  std::vector<ZipMember> members;
  std::istringstream names(ReadAll(out + "/names.txt"));
  for (std::string name; std::getline(names, name);)
    members.push_back({name, ReadAll(out + "/" + std::to_string(members.size()) + ".bin")});
  return members;
}

}  // namespace sky::test
