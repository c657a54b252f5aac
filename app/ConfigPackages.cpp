/*
 * Moves the whole instrument to and from one package file. A download asks whether routes and
 * waypoints are wanted, reads each area's slots in table order into a temporary work folder, and
 * writes the archive only when every read worked. An upload first reads the archive into the work
 * folder and turns it into a plan of writes, sorted into area order. Only then does it open the
 * port, erase every data page, reconnect and send the plan. Each transfer runs inside a
 * TransferScope, which logs into the window and enables the tab's buttons again.
 */
#include "app/ConfigPackages.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "app/DialogService.h"
#include "app/SharedState.h"
#include "app/TransferScope.h"
#include "app/WindowServices.h"
#include "data/ConfigUploadBlocks.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/MemoryMap.h"
#include "data/UpperHex.h"
#include "formats/PackageArchive.h"
#include "formats/PackageWorkFolder.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "protocol/HexText.h"
#include "protocol/ReadReply.h"
#include "protocol/Sentence.h"

namespace sky::app {
namespace {

const char* const kListsQuestion = "Do you want download waypoints and routes?";
const char* const kUploadWarning =
    "WARNING! This operation replace all configuration, pages, sounds, help, air spaces, routes "
    "and waypoints data on your instrument. Do you want continue?";
const char* const kNotWritten = "The configuration package was not written.";
const char* const kErasedWarning =
    "WARNING: the instrument's data areas are erased and the package was not written "
    "completely. Please upload the configuration package again.";

// The log line after a slot was read; the line before each entry is sent.
struct AreaTexts {
  PackageArea Area;
  const char* Downloaded;  // followed by the slot (0-based)
  const char* Uploading;   // followed by the slot + 1 and "..."
};
constexpr AreaTexts kAreaTexts[] = {
    {PackageArea::Config, "Configuration download finished.", "Uploading configuration..."},
    {PackageArea::Audio, "Audio download finished. ", "Uploading audio profile block "},
    {PackageArea::Help, "Help download finished. ", "Uploading help block "},
    {PackageArea::Page, "Page download finished. ", "Uploading page block "},
    {PackageArea::Route, "Routes download finished. ", "Uploading route block "},
    {PackageArea::Waypoint, "Waypoints download finished. ", "Uploading waypoint block "},
    {PackageArea::Airspace, "Air spaces download finished. ", "Uploading air spaces block "},
};

// An area missing from kAreaTexts gets the configuration's texts, the first row.
const AreaTexts& TextsOf(PackageArea area) {
  for (const AreaTexts& t : kAreaTexts)
    if (t.Area == area) return t;
  return kAreaTexts[0];
}

// An area that is not in PackageAreas gets PackageAreas.size(), so it sorts after every known
// area.
std::size_t AreaOrder(PackageArea area) {
  for (std::size_t i = 0; i < PackageAreas.size(); ++i)
    if (PackageAreas[i].Area == area) return i;
  return PackageAreas.size();
}

// Both package dialogs offer one "*.pkg" filter, select it with index 1, and add "pkg" to a name
// typed without a suffix.
FileDialogRequest PackageDialog(const char* title, const char* filter, const std::string& folder) {
  FileDialogRequest request;
  request.Title = title;
  request.Folder = folder;
  request.Filters = {{filter, "*.pkg"}};
  request.FilterIndex = 1;
  request.DefaultSuffix = "pkg";
  return request;
}

// The reads of one slot, (offset, length): the instrument answers at most
// HelpReadLength bytes of a help page at a time, so a help image takes two.
std::vector<std::pair<std::uint16_t, std::uint16_t>> ReadsOf(PackageArea area) {
  // For a help area of MaxSize S and read length L this gives (0, L) and (L, S - L), and ReadSlot
  // joins the two replies in that order.
  const auto size = static_cast<std::uint16_t>(PackageAreaOf(area).MaxSize);
  if (area == PackageArea::Help)
    return {{0, HelpReadLength}, {HelpReadLength, std::uint16_t(size - HelpReadLength)}};
  return {{0, size}};
}

// Slots of the areas in download order; routes and waypoints only when asked.
std::vector<PackageSlot> DownloadSlots(bool withLists) {
  std::vector<PackageSlot> slots;
  for (const PackageAreaInfo& area : PackageAreas) {
    if (!withLists && (area.Area == PackageArea::Route || area.Area == PackageArea::Waypoint))
      continue;
    // An area with Slots 3 yields slots 0, 1 and 2.
    for (int slot = 0; slot < area.Slots; ++slot) slots.push_back({area.Area, slot});
  }
  return slots;
}

}  // namespace

ConfigPackages::ConfigPackages(TabContext& context, std::function<void(bool)> setControlsEnabled)
    : context_(context), setControlsEnabled_(std::move(setControlsEnabled)) {}

// The scope gets a logger into the window's log and a callback that enables the transfer buttons
// again.
TransferScope ConfigPackages::BeginTransfer() {
  return TransferScope(
      context_.Link, [this](const std::string& line) { context_.Window.Log(line); },
      [this] { setControlsEnabled_(true); });
}

// Only non-configuration areas are listed, because the configuration memory is written over rather
// than erased.
std::vector<int> ConfigPackages::ErasedPages() {
  std::vector<int> pages;
  for (const PackageAreaInfo& area : PackageAreas)
    if (area.Area != PackageArea::Config)
      for (int slot = 0; slot < area.Slots; ++slot)
        pages.push_back(PackageSlotPage({area.Area, slot}));
  return pages;
}

bool ConfigPackages::ReadSlot(TransferScope& transfer, const PackageSlot& slot,
                              PackageWorkFolder& work) {
  DeviceLink& link = context_.Link;
  const bool config = slot.Area == PackageArea::Config;
  // The configuration is read from configuration memory and every other area from flash, each at
  // its slot's page.
  const int type = config ? ConfigMemory : FlashMemory;
  const int page = PackageSlotPage(slot);
  std::string bytes;
  for (const auto& [offset, length] : ReadsOf(slot.Area)) {
    std::string reply;
    const int result = ReadMemory(link.Port(), std::uint8_t(type), std::uint16_t(page), offset,
                                  length, reply, link.EventPump());
    // The port is flushed after every read, whatever the result, so no stale bytes carry into the
    // next read.
    link.Port().Flush();
    if (!transfer.Succeeded(result)) return false;
    std::string why;
    bytes += ReadReplyBytes(reply, length, why);
    // A reply that fails to decode stops the whole download, because a partial slot must not reach
    // the package.
    if (!why.empty()) {
      context_.Window.Log("Configuration package download failed at " + PackageEntryName(slot) +
                          ": " + why + ".");
      return false;
    }
  }
  // The slot is stored under its entry name, and that name is the one the archive later gets.
  work.Put(PackageEntryName(slot), bytes);
  const AreaTexts& texts = TextsOf(slot.Area);
  context_.Window.Log(config ? std::string(texts.Downloaded)
                             : texts.Downloaded + std::to_string(slot.Slot));
  return true;
}

void ConfigPackages::Download() {
  WindowServices& window = context_.Window;
  // The question comes before the transfer begins, so the buttons stay usable while it is open.
  const bool withLists = context_.Dialogs.AskYesNo(kListsQuestion);
  TransferScope transfer = BeginTransfer();
  setControlsEnabled_(false);
  FileDialogRequest request =
      PackageDialog("Save configuration package file as", "Kestrix configuration package file",
                    context_.State.Folders.PackagesDir);
  request.FileName = window.DefaultFileName("PK");
  // If the save dialog is cancelled, the download returns here before anything is logged or read.
  if (!context_.Dialogs.SaveFile(request)) return;
  const std::string path = request.FileName;
  window.ClearLog();
  window.Log("Configuration package downloading...");

  std::vector<std::string> names;
  bool complete = false;
  try {
    PackageWorkFolder work(context_.State.Folders.TmpPackDir);
    context_.Link.TransferDirection = 'R';
    // Any failure inside the lambda returns early with complete still false, and names then holds
    // only the slots read so far.
    transfer.Run([&] {
      if (!transfer.Connect()) return;
      for (const PackageSlot& slot : DownloadSlots(withLists)) {
        if (!ReadSlot(transfer, slot, work)) return;
        names.push_back(PackageEntryName(slot));
      }
      complete = true;
    });
    // End is called on both the normal path and the exception path before anything more is logged.
    transfer.End();
    // Only a package holding every area is written: one that lacked a page
    // would leave that page erased when it is uploaded.
    if (!complete) {
      window.Log(kNotWritten);
      return;
    }
    std::vector<PackageEntry> entries;
    for (const std::string& name : names) entries.push_back({name, work.Get(name)});
    // The archive's entries keep download order, and each one's bytes are read back from the work
    // folder.
    WritePackageArchive(path, entries);
  } catch (const std::exception& e) {
    transfer.End();
    window.Log(std::string("The configuration package was not written: ") + e.what());
    return;
  }
  window.Log("Configuration package download finished.");
}

std::vector<ConfigPackages::EntryUpload> ConfigPackages::UploadPlan(
    const PackageWorkFolder& work) const {
  std::vector<std::pair<PackageSlot, EntryUpload>> plan;
  for (const std::string& name : work.Files()) {
    const std::optional<PackageSlot> slot = ParsePackageEntryName(name);
    // Files whose names map to no slot are left out of the plan without an error.
    if (!slot) continue;
    const std::string bytes = work.Get(name);
    const PackageAreaInfo& area = PackageAreaOf(slot->Area);
    // A size outside the area's MinSize and MaxSize throws, which Upload reports before the port
    // is opened.
    if (bytes.size() < area.MinSize || bytes.size() > area.MaxSize)
      throw FileError("the entry " + name + " holds " + std::to_string(bytes.size()) + " bytes");
    EntryUpload upload;
    const char* line = TextsOf(slot->Area).Uploading;
    if (slot->Area == PackageArea::Config) {
      upload.Line = line;
      // The configuration goes to configuration memory page 0, as the offset and hex blocks that
      // ConfigUploadBlocks cuts from it.
      for (auto& [offset, hex] : ConfigUploadBlocks(MemoryStream(bytes)))
        upload.Writes.push_back({ConfigMemory, 0, offset, std::move(hex)});
    } else {
      // From the first byte up to the last one that is not 0xFF (the first
      // two bytes of an entry that is erased all through).
      MemoryStream stream(bytes);
      // For a 10-byte entry whose last non-0xFF byte is at offset 3, end is 4, so only the first 4
      // bytes are sent as hex; the min keeps end within the entry.
      const auto end =
          std::min<std::size_t>(std::size_t(LastNonFFOffset(stream)) + 1, bytes.size());
      // Slot 0 logs, for example, "Uploading help block 1...".
      upload.Line = line + std::to_string(slot->Slot + 1) + "...";
      upload.Writes.push_back({FlashMemory, PackageSlotPage(*slot), 0,
                               UpperHex(std::string_view(bytes).substr(0, end))});
    }
    plan.emplace_back(*slot, std::move(upload));
  }
  // The sort is by area order and then slot, so the order of the archive's entries does not
  // matter; the sort is stable, so equal keys keep the work folder's order.
  std::stable_sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) {
    return std::pair(AreaOrder(a.first.Area), a.first.Slot) <
           std::pair(AreaOrder(b.first.Area), b.first.Slot);
  });
  std::vector<EntryUpload> uploads;
  for (auto& [slot, upload] : plan) uploads.push_back(std::move(upload));
  return uploads;
}

bool ConfigPackages::Erase(TransferScope& transfer) {
  DeviceLink& link = context_.Link;
  link.TransferDirection = 'E';
  // A failed connect means no page has been touched yet.
  if (!transfer.Connect()) {
    context_.Window.Log("Configuration package upload stopped: nothing was erased or written.");
    return false;
  }
  const std::vector<int> pages = ErasedPages();
  for (std::size_t erased = 0; erased < pages.size(); ++erased) {
    // Events are processed before each page so that the window keeps responding during the long
    // erase.
    context_.Window.ProcessEvents();
    const int result = WriteMemory(link.Port(), FlashMemory, std::uint16_t(pages[erased]),
                                   EraseOffset, std::string(EraseHex), link.EventPump());
    if (!transfer.Succeeded(result)) {
      std::string line = "WARNING: the erase stopped at page " + std::to_string(pages[erased]) +
                         " and nothing was written.";
      // If the third write fails, erased is 2, and the log names the 2 pages that are now empty.
      if (erased > 0)
        line += " The " + std::to_string(erased) +
                " pages erased before it are empty now: please upload the configuration "
                "package again.";
      context_.Window.Log(line);
      // Erase ends its own transfer on both paths, so Send has to connect again with the direction
      // set for writing.
      transfer.End();
      return false;
    }
  }
  ResetInstrument(link.Port(), link.EventPump());
  context_.Window.Log("Configuration erase finished.");
  transfer.End();
  return true;
}

bool ConfigPackages::Send(TransferScope& transfer, const std::vector<EntryUpload>& plan) {
  DeviceLink& link = context_.Link;
  link.TransferDirection = 'W';
  if (!transfer.Connect()) return false;
  for (const EntryUpload& entry : plan) {
    context_.Window.ProcessEvents();
    context_.Window.Log(entry.Line);
    for (const Write& w : entry.Writes) {
      const int result = WriteMemory(link.Port(), std::uint8_t(w.Type), std::uint16_t(w.Page),
                                     std::uint16_t(w.Offset), w.Hex, link.EventPump());
      // The first failed write stops the send; Upload then logs the warning that the areas are
      // erased.
      if (!transfer.Succeeded(result)) return false;
    }
  }
  // The instrument is reset only after the last write of the last entry has been sent.
  ResetInstrument(link.Port(), link.EventPump());
  context_.Window.Log("Configuration upload finished.");
  return true;
}

void ConfigPackages::Upload() {
  WindowServices& window = context_.Window;
  // The replace warning comes first, and saying no leaves everything untouched.
  if (!context_.Dialogs.AskYesNo(kUploadWarning)) return;
  FileDialogRequest request =
      PackageDialog("Open configuration package file", "Kestrix configuration package",
                    context_.State.Folders.PackagesDir);
  if (!context_.Dialogs.OpenFile(request)) return;
  const std::string path = request.FileName;
  if (!FileExists(path)) {
    window.Log("File not found.");
    return;
  }
  // The transfer and the disabled buttons begin only after a package file exists at the chosen
  // path.
  TransferScope transfer = BeginTransfer();
  setControlsEnabled_(false);
  window.ClearLog();
  window.Log("Loading configuration package from file: " + path + "...");

  // Everything is checked before the port opens: a package that cannot be
  // uploaded whole leaves the instrument untouched.
  std::vector<EntryUpload> plan;
  std::unique_ptr<PackageWorkFolder> work;
  try {
    // The work folder is created inside the try, so a failure to create it is reported like a bad
    // archive.
    work = std::make_unique<PackageWorkFolder>(context_.State.Folders.TmpPackDir);
    const PackageContents contents = ReadPackageArchive(path);
    if (!contents.Skipped.empty()) {
      std::string skipped;
      // Only ten names are shown: with 13 skipped entries the log lists ten, then " and 3 more".
      for (std::size_t i = 0; i < contents.Skipped.size() && i < 10; ++i)
        skipped += (i ? ", " : "") + PrintableEntryName(contents.Skipped[i]);
      if (contents.Skipped.size() > 10)
        skipped += " and " + std::to_string(contents.Skipped.size() - 10) + " more";
      window.Log("Skipped entries that belong to no instrument area: " + skipped + ".");
    }
    for (const PackageEntry& entry : contents.Entries) work->Put(entry.Name, entry.Bytes);
    plan = UploadPlan(*work);
  } catch (const std::exception& e) {
    window.Log(std::string(e.what()) + ". Nothing was sent to the instrument.");
    return;
  }

  bool erased = false, sent = false;
  transfer.Run([&] {
    // Send runs only after a complete erase, and a failed erase has already logged its own
    // message.
    erased = Erase(transfer);
    if (erased) sent = Send(transfer, plan);
  });
  transfer.End();
  // The warning is logged only when the pages were erased but the plan did not get through to the
  // end.
  if (erased && !sent) window.Log(kErasedWarning);
}

}  // namespace sky::app
