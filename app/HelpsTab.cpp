/*
 * Runs the Help tab: it downloads one help slot's image from the instrument's flash, uploads the
 * image encoded from the edits, and loads and saves help files. The texts live in the edits of
 * pages_, which OnFormCreate must build before any decode or encode. State().HelpImage keeps the
 * last image taken in or sent. The slot dialog writes State().HelpSlot, and HelpPages turns that
 * slot into the flash page used for both directions.
 */
#include "app/HelpsTab.h"

#include <QPushButton>
#include <QScrollArea>
#include <exception>
#include <utility>

#include "app/DialogService.h"
#include "app/SharedState.h"
#include "app/WindowServices.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/HelpImageCodec.h"
#include "data/MemoryMap.h"
#include "data/UpperHex.h"
#include "formats/HelpFile.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "protocol/ReadReply.h"
#include "ui_HelpsTab.h"

namespace sky::app {
namespace {

// A help slot is read in two parts: the instrument answers at most
// HelpReadLength bytes at a time, and the image is longer.
constexpr std::uint16_t kTailOffset = HelpReadLength;
constexpr std::uint16_t kTailLength = HelpImageSize - HelpReadLength;

FileDialogRequest HelpFileDialog(const char* title, const std::string& folder) {
  FileDialogRequest request;
  request.Title = title;
  request.Folder = folder;
  request.Filters = {{"Kestrix help file", "*.kxh"}};
  request.FilterIndex = 1;
  request.DefaultSuffix = "kxh";
  return request;
}

}  // namespace

HelpsTab::HelpsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::HelpsTab>()) {
  ui_->setupUi(this);
  // The slot dialog is bound to State().HelpSlot, which Choose updates before the click handlers
  // read it.
  slotDialog_ = std::make_unique<Tshlupdown>(State().HelpSlot, this);
  Bind(ui_->pnhldownload, &HelpsTab::pnhldownloadClick);
  Bind(ui_->pnhlupload, &HelpsTab::pnhluploadClick);
  Bind(ui_->pnhlload, &HelpsTab::pnhlloadClick);
  Bind(ui_->pnhlsave, &HelpsTab::pnhlsaveClick);
  connect(&pages_, &HelpEditPages::EditingDone, this, &HelpsTab::edHlEditingDone);
}

HelpsTab::~HelpsTab() = default;

// Build runs once here; until then, every help edit is null.
void HelpsTab::OnFormCreate() { BuildHelpPages(); }

void HelpsTab::BuildHelpPages() {
  pages_.Build(ui_->SBMainHelp, ui_->SBAdvancedHelp, ui_->SBVariometerHelp);
}

void HelpsTab::OnSelected() { ui_->HelpPageControl->setCurrentIndex(0); }

void HelpsTab::SetControlsEnabled(bool enabled) {
  for (QPushButton* button : {ui_->pnhlload, ui_->pnhlsave, ui_->pnhlupload, ui_->pnhldownload})
    button->setEnabled(enabled);
  // The texts must not change under a running encoding or decoding.
  for (QScrollArea* page : {ui_->SBMainHelp, ui_->SBAdvancedHelp, ui_->SBVariometerHelp})
    page->widget()->setEnabled(enabled);
}

// Only textEdited reaches here, so texts set by a download or a load never mark the help unsaved.
void HelpsTab::edHlEditingDone() { State().Saved(DataKind::Help) = false; }

bool HelpsTab::TakeDownload(const std::string& head, const std::string& tail) {
  std::string why;
  // Each part is read at its expected length; the first problem fills why, and the tail is then
  // not parsed.
  std::string bytes = ReadReplyBytes(head, HelpReadLength, why);
  if (why.empty()) bytes += ReadReplyBytes(tail, kTailLength, why);
  if (!why.empty()) {
    Window().Log("Help download failed: " + why + ". The help texts shown are unchanged.");
    return false;
  }
  MemoryStream image(std::move(bytes));
  // Decoding happens only once both parts are good, so a bad reply never touches the edits.
  DecodeHelpImage(image, pages_);
  State().HelpImage = std::move(image);
  return true;
}

void HelpsTab::pnhldownloadClick() {
  if (!Window().CheckDiscardChanges("help")) return;
  // A negative choice means the dialog was cancelled.
  if (slotDialog_->Choose(Dialogs(), kHelpDownloadPrompt) < 0) return;
  const int page = HelpPages[std::size_t(State().HelpSlot)];
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Help downloading...");
  Link().TransferDirection = 'R';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    std::string head, tail;
    int result =
        ReadMemory(Link().Port(), FlashMemory, page, 0, HelpReadLength, head, Link().EventPump());
    // The tail is requested only after the head has succeeded, so result carries the first
    // failure.
    if (result == kResultOk)
      result = ReadMemory(Link().Port(), FlashMemory, page, kTailOffset, kTailLength, tail,
                          Link().EventPump());
    Link().Port().Flush();
    // Short-circuit evaluation keeps TakeDownload from running after a failed transfer.
    if (transfer.Succeeded(result) && TakeDownload(head, tail))
      Window().Log("Help download finished.");
  });
}

void HelpsTab::pnhluploadClick() {
  // There is no discard check here, because an upload does not replace the texts shown.
  if (slotDialog_->Choose(Dialogs(), kHelpUploadPrompt) < 0) return;
  const int slot = State().HelpSlot;
  const int page = HelpPages[std::size_t(slot)];
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Help " + std::to_string(slot + 1) + " uploading...");
  Link().TransferDirection = 'W';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    // HelpImage is replaced by the encoded edits before the write, whether or not the write then
    // succeeds.
    State().HelpImage = EncodeHelpImage(pages_);
    // The whole image is sent as upper-case hex, starting at offset 0 of the slot's page.
    const int result = WriteMemory(Link().Port(), FlashMemory, page, 0,
                                   UpperHex(State().HelpImage.Bytes()), Link().EventPump());
    if (transfer.Succeeded(result)) Window().Log("Help upload finished.");
  });
}

void HelpsTab::pnhlloadClick() {
  if (!Window().CheckDiscardChanges("help")) return;
  FileDialogRequest request = HelpFileDialog("Open help file", State().Folders.HelpsDir);
  if (!ChooseFileToLoad(request, "Loading help file: ")) return;
  const std::string path = request.FileName;
  MemoryStream image;
  try {
    // A FileError from LoadHelpFile shows its message and returns before anything changes.
    image = MemoryStream(LoadHelpFile(path));
  } catch (const FileError& e) {
    // A refused file leaves the held image and the texts as they were.
    Dialogs().Error(e.what());
    return;
  }
  // The texts are decoded only after the file was accepted.
  DecodeHelpImage(image, pages_);
  State().HelpImage = std::move(image);
  Window().Log("Loaded.");
}

void HelpsTab::pnhlsaveClick() {
  FileDialogRequest request = HelpFileDialog("Save help file as", State().Folders.HelpsDir);
  request.FileName = Window().DefaultFileName("HL");
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving hrlp to file: " + path + "...");
  // The image is encoded before saving; HelpImage and the saved flag change only after
  // SaveHelpFile returns without throwing.
  MemoryStream image = EncodeHelpImage(pages_);
  try {
    SaveHelpFile(path, image);
  } catch (const std::exception& e) {
    Dialogs().Error(e.what());
    return;
  }
  State().HelpImage = std::move(image);
  State().Saved(DataKind::Help) = true;
  Window().Log("Saved.");
}

}  // namespace sky::app
