/*
 * Builds the fixtures of the configuration package tests. An area table maps each package entry
 * prefix and slot to an instrument page, and seeded byte patterns fill instruments' pages. From
 * one instrument come both the simulator options that preload it and the zip members of its
 * package. SimCalls turns the sentences the simulator received into records, and CheckUploadCalls
 * walks them in the order an upload must send them; the other helpers press the Configuration
 * tab's buttons behind queued dialog answers and check the window once a transfer is over.
 */
#include "support/PackageFixtures.h"

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/ConfigurationTab.h"
#include "data/FileIO.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"

namespace sky::test {

namespace fs = std::filesystem;

const std::vector<PackageTestArea>& PackageTestAreas() {
  // Built once on first use. An entry's slot is its index in pages, so "hl000" holds page 247, and
  // the 144 airspace pages 256 to 399 take slots 0 to 143.
  static const std::vector<PackageTestArea> areas = [] {
    std::vector<int> airspace;
    for (int p = 256; p <= 399; ++p) airspace.push_back(p);
    return std::vector<PackageTestArea>{
        {"au", {232, 233}, 1446, false},
        {"hl", {247, 246, 245, 244, 243, 242, 241, 240, 239, 238, 237, 236, 235, 234}, 2784, false},
        {"pg", {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211}, 4096, false},
        {"rt", {214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225}, 4096, true},
        {"wp", {228, 229, 230, 231}, 4096, true},
        {"as", airspace, 4096, false},
    };
  }();
  return areas;
}

std::vector<int> AllAreaPages() {
  std::vector<int> pages;
  for (const PackageTestArea& a : PackageTestAreas())
    pages.insert(pages.end(), a.pages.begin(), a.pages.end());
  return pages;
}

const std::vector<std::pair<int, int>>& ConfigRanges() {
  static const std::vector<std::pair<int, int>> ranges = {
      {4, 20},  {26, 14}, {46, 4},  {50, 28}, {80, 2},   {124, 42}, {166, 10}, {196, 8},
      {218, 2}, {224, 4}, {230, 4}, {236, 2}, {242, 24}, {266, 4},  {272, 2}};
  return ranges;
}

std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  // Each byte mixes the index and the seed, so different seeds give different bytes; for seed 3,
  // byte 0 is (0 + 93 + 0 + 9) & 0xFF = 102. Any byte may come out as 0xFF.
  for (std::size_t i = 0; i < n; ++i)
    s[i] = char((i * 7 + seed * 31 + (i / 251) * 3 + seed * seed) & 0xFF);
  return s;
}

std::string Erased(std::size_t n) { return std::string(n, '\xFF'); }

std::string UsedPage(std::size_t used, unsigned seed) {
  std::string data = Pattern(used, seed);
  // Forcing the last data byte off 0xFF lets WrittenPart find where the data ends. used must be at
  // most 4096, since the erased tail is 4096 - used bytes.
  if (used > 0 && data.back() == '\xFF') data.back() = '\x42';
  return data + Erased(4096 - used);
}

Instrument FirstInstrument() {
  Instrument x;
  x.config = Pattern(510, 3);
  // Display pages: one full to its last byte, one in part, the rest erased.
  x.pages[201] = UsedPage(4096, 201);
  x.pages[205] = UsedPage(1000, 205);
  // An audio table whose last byte is 0x00, and one that ends in erased bytes.
  std::string audio = Pattern(1446, 5);
  // A last byte of 0x00 keeps the whole 1446-byte table in WrittenPart, unlike a table that ends
  // in erased bytes.
  audio.back() = '\0';
  x.pages[232] = audio + Erased(4096 - 1446);
  x.pages[233] = Pattern(1400, 6) + Erased(4096 - 1400);
  // Help pages: two whole images with a 0xFF inside, one image as long as
  // the first read, short ones, one erased.
  for (const int p : {247, 236}) {
    std::string texts = Pattern(2784, unsigned(p));
    // The 0xFF at byte 100 lies inside the data, and the 'x' at byte 2783 makes the used part the
    // full 2784-byte entry.
    texts[100] = '\xFF';
    texts[2783] = 'x';
    x.pages[p] = texts + Erased(4096 - 2784);
  }
  x.pages[244] = UsedPage(2464, 244);
  for (const int p : {246, 245, 243, 242, 241, 239, 238, 237, 235, 234})
    x.pages[p] = UsedPage(32, unsigned(p));
  x.pages[240] = Erased(4096);
  // Routes and waypoints: some used, some erased.
  x.pages[214] = UsedPage(700, 14);
  x.pages[219] = UsedPage(4096, 19);
  x.pages[228] = UsedPage(1848, 28);
  x.pages[231] = UsedPage(44, 31);
  // Airspaces: the first blocks used, one byte further on, the rest erased.
  x.pages[256] = UsedPage(4096, 56);
  x.pages[257] = UsedPage(2500, 57);
  // Pattern(1, 58) is 0x2A, so WrittenPart keeps a single byte of this page.
  x.pages[258] = Pattern(1, 58) + Erased(4095);
  x.pages[399] = UsedPage(110, 99);
  // Pages not set above become erased, so every area page exists; PackageOf reads them with at(),
  // which throws on a missing page.
  for (const int p : AllAreaPages())
    if (!x.pages.count(p)) x.pages[p] = Erased(4096);
  return x;
}

Instrument SecondInstrument() {
  Instrument y;
  y.config = Pattern(510, 77);
  // Adding 1000 to the seed keeps these pages apart from all of FirstInstrument's seeds.
  for (const int p : AllAreaPages()) y.pages[p] = UsedPage(4096, unsigned(p) + 1000);
  return y;
}

VyrSimOptions Preloaded(const Instrument& inst, const std::string& folder,
                        const std::string& eraseOn) {
  fs::create_directories(folder);
  VyrSimOptions options;
  options.eraseOn = eraseOn;
  WriteFileAtomic(folder + "/config.bin", inst.config);
  // Each file is handed to the simulator as an argument pair, e.g. "--page" then
  // "232=<folder>/page-232.bin".
  options.extraArgs = {"--config", folder + "/config.bin"};
  for (const auto& [page, bytes] : inst.pages) {
    const std::string file = folder + "/page-" + std::to_string(page) + ".bin";
    WriteFileAtomic(file, bytes);
    options.extraArgs.push_back("--page");
    options.extraArgs.push_back(std::to_string(page) + "=" + file);
  }
  return options;
}

std::vector<ZipMember> PackageOf(const Instrument& inst, bool withLists) {
  std::vector<ZipMember> members = {{"cf000.dat", inst.config}};
  for (const PackageTestArea& a : PackageTestAreas()) {
    if (a.list && !withLists) continue;
    for (std::size_t slot = 0; slot < a.pages.size(); ++slot) {
      char name[32];
      // Names are the prefix plus a three-digit slot, e.g. "wp003.dat" for page 231. Each page is
      // cut to its area's entry size, and route and waypoint areas are left out unless withLists.
      std::snprintf(name, sizeof name, "%s%03zu.dat", a.prefix, slot);
      members.push_back({name, inst.pages.at(a.pages[slot]).substr(0, a.size)});
    }
  }
  return members;
}

std::string WrittenPart(const std::string& entry) {
  const std::size_t last = entry.find_last_not_of('\xFF');
  // An entry made only of 0xFF yields its first two bytes, e.g. "\xFF\xFF" for an erased page.
  // Otherwise it is cut after the last byte that is not 0xFF, so UsedPage(700, 14) gives 700
  // bytes.
  return last == std::string::npos ? entry.substr(0, 2) : entry.substr(0, last + 1);
}

std::vector<SimCall> SimCalls(const VyrSim& sim) {
  std::vector<SimCall> calls;
  for (const std::string& s : sim.ReceivedSentences()) {
    const NMEADataArray f = SplitSentence(s);
    SimCall c;
    c.name = f[0];
    // Only read and write commands carry type, page, offset and length (fields 1 to 4), and only a
    // write carries hex data in field 5. Other commands keep the -1 defaults, and std::stoi throws
    // on a field that is not a number.
    if (f[0] == "PKXFRMM" || f[0] == "PKXFWMM") {
      c.type = std::stoi(f[1]);
      c.page = std::stoi(f[2]);
      c.offset = std::stoi(f[3]);
      c.length = std::stoi(f[4]);
    }
    if (f[0] == "PKXFWMM") c.data = HexToString(f[5]);
    calls.push_back(c);
  }
  return calls;
}

int CountCalls(const std::vector<SimCall>& calls, const char* name) {
  return int(
      std::count_if(calls.begin(), calls.end(), [&](const SimCall& c) { return c.name == name; }));
}

void CheckUploadCalls(const std::vector<SimCall>& calls, const std::string& config,
                      const std::map<int, std::string>& pageWrites) {
  std::size_t i = 0;
  while (i < calls.size() && calls[i].name == "PKXFVID") ++i;
  QVERIFY(i >= 1);
  // Every area page must be erased in AllAreaPages order, each by a type 1 write of a single 0xFF
  // byte at offset 0.
  for (const int page : AllAreaPages()) {
    QVERIFY(i < calls.size());
    const SimCall& c = calls[i++];
    QCOMPARE(c.name, std::string("PKXFWMM"));
    QCOMPARE(c.type, 1);
    QCOMPARE(c.page, page);
    QCOMPARE(c.offset, 0);
    QCOMPARE(c.data, std::string("\xFF"));
  }
  // Leaves room for the restart and the identification that follow the erases.
  QVERIFY(i + 1 < calls.size());
  QCOMPARE(calls[i++].name, std::string("PKXFRST"));
  QCOMPARE(calls[i++].name, std::string("PKXFVID"));
  std::vector<std::pair<int, int>> configWrites;
  std::map<int, std::string> written;
  for (; i < calls.size() && calls[i].name == "PKXFWMM"; ++i) {
    const SimCall& c = calls[i];
    // Type 0 writes are configuration ranges on page 0; any other type counts as a page write.
    QVERIFY(c.length >= 1 && c.length <= 110);
    if (c.type == 0) {
      QCOMPARE(c.page, 0);
      QCOMPARE(c.data, config.substr(std::size_t(c.offset), std::size_t(c.length)));
      configWrites.emplace_back(c.offset, c.length);
      continue;
    }
    std::string& bytes = written[c.page];
    // Each write of a page must start where the one before it ended.
    QCOMPARE(c.offset, int(bytes.size()));  // chunk after chunk from offset 0
    bytes += c.data;
  }
  QCOMPARE(i + 1, calls.size());
  QCOMPARE(calls[i].name, std::string("PKXFRST"));
  if (config.empty())
    QVERIFY(configWrites.empty());
  else
    QCOMPARE(configWrites, ConfigRanges());
  // The pages written must be exactly those of pageWrites. A failing check returns from this
  // helper only.
  QCOMPARE(written.size(), pageWrites.size());
  for (const auto& [page, bytes] : pageWrites)
    QVERIFY2(written[page] == bytes, std::to_string(page).c_str());
}

QPushButton* ConfigButton(app::TSMain& w, const char* name) {
  auto* b = w.Configuration()->findChild<QPushButton*>(name);
  // qFatal ends the whole test run, not just the current test.
  if (b == nullptr) qFatal("no button %s", name);
  return b;
}

bool ConfigButtonsEnabled(app::TSMain& w) {
  for (const char* name :
       {"pncfload", "pncfsave", "pncfupload", "pncfdownload", "pncfpupload", "pncfpdownload"})
    if (!ConfigButton(w, name)->isEnabled()) return false;
  return true;
}

std::string WorkFolder(app::TSMain& w) {
  // Trailing slashes are stripped, but a lone "/" is kept.
  std::string path = w.State().Folders.TmpPackDir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool Contains(const std::string& log, const std::string& text) {
  return log.find(text) != std::string::npos;
}

void ClickPackageDownload(WindowSandbox& box, bool withLists, const std::string& path) {
  // Both answers are queued before the click, because the dialogs hand them out in the order the
  // window asks: the question first, then the file.
  box.Dialogs().QueueYesNo(withLists);
  box.Dialogs().QueueFile(path);
  ConfigButton(box.Window(), "pncfpdownload")->click();
}

void ClickPackageUpload(WindowSandbox& box, const std::string& path) {
  box.Dialogs().QueueYesNo(true);
  box.Dialogs().QueueFile(path);
  ConfigButton(box.Window(), "pncfpupload")->click();
}

void CheckPackageTransferEnded(WindowSandbox& box) {
  auto& w = box.Window();
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ConfigButtonsEnabled(w));
  // symlink_status also catches a dangling symlink left at the work folder's path.
  QVERIFY2(!fs::exists(fs::symlink_status(WorkFolder(w))), WorkFolder(w).c_str());
  QCOMPARE(w.State().ConfigImage.Size(), std::size_t(0));
  QVERIFY(w.State().Saved(app::DataKind::Configuration));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

}  // namespace sky::test
