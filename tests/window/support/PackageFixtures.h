#pragma once
// Shared by the configuration package window tests: the instrument's areas
// written out from its memory map, instruments' contents made here and
// preloaded into the simulator, the packages of those contents, the memory
// commands the simulator received, and the checks every package transfer
// ends with.
#include <QPushButton>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "support/WindowSandbox.h"
#include "tests/support/StoredZip.h"
#include "tests/support/VyrSim.h"

namespace sky::test {

inline constexpr const char* kListsQuestion = "Do you want download waypoints and routes?";
inline constexpr const char* kUploadWarning =
    "WARNING! This operation replace all configuration, pages, sounds, help, air spaces, routes "
    "and waypoints data on your instrument. Do you want continue?";
inline constexpr const char* kDownloadFinished = "Configuration package download finished.";
inline constexpr const char* kNotWritten = "The configuration package was not written.";
inline constexpr const char* kErasedWarning =
    "WARNING: the instrument's data areas are erased and the package was not written "
    "completely. Please upload the configuration package again.";

// One area: entry prefix, pages (index = slot), bytes of an entry.
struct PackageTestArea {
  const char* prefix;
  std::vector<int> pages;
  std::size_t size;
  bool list;  // routes and waypoints: only when asked for
};
// Audio, help, display pages, routes, waypoints, airspaces: the erase order.
const std::vector<PackageTestArea>& PackageTestAreas();
// Their 187 pages, in that order.
std::vector<int> AllAreaPages();
// The configuration ranges written back: (offset, length).
const std::vector<std::pair<int, int>>& ConfigRanges();

// Bytes that vary with the seed; n erased bytes; a page of `used` bytes of
// data (the last one not 0xFF) and erased bytes after them.
std::string Pattern(std::size_t n, unsigned seed);
std::string Erased(std::size_t n);
std::string UsedPage(std::size_t used, unsigned seed);

// One instrument's contents: its configuration and the pages of its areas.
struct Instrument {
  std::string config;
  std::map<int, std::string> pages;  // 4096 bytes each
};
// Areas of every kind of content: used to the last byte, in part, erased,
// 0xFF bytes inside, an audio table ending in 0x00.
Instrument FirstInstrument();
// Every page full of other bytes, another configuration.
Instrument SecondInstrument();

// Simulator options that preload the instrument (files under `folder`).
VyrSimOptions Preloaded(const Instrument& inst, const std::string& folder,
                        const std::string& eraseOn = "offset0");

// The package entries of an instrument, in download order.
std::vector<ZipMember> PackageOf(const Instrument& inst, bool withLists);
// The bytes an upload writes of an entry: from offset 0 up to its last byte
// that is not 0xFF (the first two bytes of an erased entry).
std::string WrittenPart(const std::string& entry);

// A memory command the simulator received.
struct SimCall {
  std::string name;  // PKXFRMM, PKXFWMM, PKXFVID, PKXFRST
  int type = -1, page = -1, offset = -1, length = -1;
  std::string data;  // written bytes
};
std::vector<SimCall> SimCalls(const VyrSim& sim);
int CountCalls(const std::vector<SimCall>& calls, const char* name);

// Checks the sentences of a whole upload: the identification, 187 erases in
// order, a restart, the identification, then the configuration's 15 ranges
// (when config is not empty) and each page's writes chunk after chunk from
// offset 0, and a restart.
void CheckUploadCalls(const std::vector<SimCall>& calls, const std::string& config,
                      const std::map<int, std::string>& pageWrites);

QPushButton* ConfigButton(app::TSMain& w, const char* name);
// The Configuration tab's six transfer buttons are enabled.
bool ConfigButtonsEnabled(app::TSMain& w);
// The work folder's path, without trailing separators.
std::string WorkFolder(app::TSMain& w);
bool Contains(const std::string& log, const std::string& text);

// Downloads with the answer to the lists question into `path`; uploads
// `path` after answering Yes to the warning.
void ClickPackageDownload(WindowSandbox& box, bool withLists, const std::string& path);
void ClickPackageUpload(WindowSandbox& box, const std::string& path);

// After every package transfer: port closed, idle, buttons enabled, no work
// folder, the configuration held and its saved flag untouched, no dialog
// without an answer.
void CheckPackageTransferEnded(WindowSandbox& box);

}  // namespace sky::test
