#pragma once
// The Configuration tab's package transfers: the whole instrument (the
// configuration and every data area) downloaded into one package file, and
// a package file uploaded back to it.
#include <functional>
#include <string>
#include <vector>

#include "app/TabContext.h"
#include "formats/PackageEntries.h"

namespace sky {
class PackageWorkFolder;
}

namespace sky::app {

class TransferScope;

class ConfigPackages {
 public:
  // `setControlsEnabled` disables and enables the tab's transfer buttons.
  ConfigPackages(TabContext& context, std::function<void(bool)> setControlsEnabled);

  // "Download config. package": asks whether routes and waypoints are
  // included, reads every area into the work folder and, only when every
  // read succeeded, writes the package file.
  void Download();
  // "Upload config. package": checks the whole package first, then erases
  // every data area of the instrument and writes the package's entries.
  void Upload();

  // The pages erased before an upload, in order: 187 pages, whatever the
  // package holds.
  static std::vector<int> ErasedPages();

 private:
  // One memory write of an upload.
  struct Write {
    int Type, Page, Offset;
    std::string Hex;
  };
  // What one entry of the package sends: its log line and its writes.
  struct EntryUpload {
    std::string Line;
    std::vector<Write> Writes;
  };

  // Reads one slot into the work folder; false (logged) on failure.
  bool ReadSlot(TransferScope& transfer, const PackageSlot& slot, PackageWorkFolder& work);
  bool Erase(TransferScope& transfer);
  // What the files of the work folder send, in area order; throws on an
  // unusable file.
  std::vector<EntryUpload> UploadPlan(const PackageWorkFolder& work) const;
  bool Send(TransferScope& transfer, const std::vector<EntryUpload>& plan);
  TransferScope BeginTransfer();

  TabContext& context_;
  std::function<void(bool)> setControlsEnabled_;
};

}  // namespace sky::app
