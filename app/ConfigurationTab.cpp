/*
 * Runs the Configuration tab: it moves the configuration image between the instrument, files and
 * the three parameter pages, and clears the configuration's saved flag on edits. A download
 * decodes a hex reply into the front of a copy of the held image and shows it. Uploads and saves
 * first encode the shown values into a copy of the held image, so a value that cannot be encoded
 * leaves the held image as it was. The held image in the shared state is replaced only after its
 * copy was shown or encoded without a throw. A unit change re-shows the values; a failed
 * conversion leaves the pages in their old unit, and ShowImage catches up with the setting later.
 */
#include "app/ConfigurationTab.h"

#include <QPushButton>
#include <QScrollArea>
#include <exception>
#include <utility>

#include "app/ConfigPackages.h"
#include "app/DialogService.h"
#include "app/PolarEditDialog.h"
#include "app/SharedState.h"
#include "app/WindowServices.h"
#include "data/ConfigImageCodec.h"
#include "data/ConfigUploadBlocks.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/MemoryMap.h"
#include "data/PolarEntry.h"
#include "formats/ConfigFile.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "ui_ConfigurationTab.h"

namespace sky::app {
namespace {

// An image of at most this many bytes counts as no configuration at all.
constexpr std::size_t kNoImageSize = 100;

const char* const kNoConfiguration =
    "No configuration to upload. Please download the config from instrument or load from file.";

// Builds the request shared by the load and save dialogs: a single filter, preselected, with "kxc"
// added to a name typed without an extension.
FileDialogRequest ConfigFileDialog(const char* title, const std::string& folder) {
  FileDialogRequest request;
  request.Title = title;
  request.Folder = folder;
  request.Filters = {{"Kestrix configuration file", "*.kxc"}};
  request.FilterIndex = 1;
  request.DefaultSuffix = "kxc";
  return request;
}

// Only unit code 1 is reported as feet; every other value, 0 included, is reported as metres.
const char* UnitName(int units) { return units == 1 ? "feet" : "metres"; }

}  // namespace

ConfigurationTab::ConfigurationTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::ConfigurationTab>()) {
  ui_->setupUi(this);
  // The six transfer buttons are bound to their handlers; the three connections below follow the
  // pages' edit signal and their polar-row button signals.
  Bind(ui_->pncfdownload, &ConfigurationTab::pncfdownloadClick);
  Bind(ui_->pncfupload, &ConfigurationTab::pncfuploadClick);
  Bind(ui_->pncfload, &ConfigurationTab::pncfloadClick);
  Bind(ui_->pncfsave, &ConfigurationTab::pncfsaveClick);
  Bind(ui_->pncfpdownload, &ConfigurationTab::pncfpdownloadClick);
  Bind(ui_->pncfpupload, &ConfigurationTab::pncfpuploadClick);
  connect(&pages_, &ConfigPages::EditingDone, this, &ConfigurationTab::edCfEditingDone);
  connect(&pages_, &ConfigPages::PolarCalcClicked, this, &ConfigurationTab::PolarCalcClick);
  connect(&pages_, &ConfigPages::PolarDefaultClicked, this, &ConfigurationTab::PolarDefaultClick);
}

ConfigurationTab::~ConfigurationTab() = default;

void ConfigurationTab::OnFormCreate() { BuildConfigPages(); }

void ConfigurationTab::BuildConfigPages() {
  // The pages are built in the altitude unit of the shared setting.
  pages_.Build(ui_->SBcfgMainSetup, ui_->SBcfgAdvancedSetup, ui_->SBcfgVariometerSetup,
               State().Units);
}

// Selecting the tab always returns to page index 0.
void ConfigurationTab::OnSelected() { ui_->ConfigPageControl->setCurrentIndex(0); }

void ConfigurationTab::SetControlsEnabled(bool enabled) {
  // All six transfer buttons are switched together, so no second transfer can be started from this
  // tab while one runs.
  for (QPushButton* button : {ui_->pncfload, ui_->pncfsave, ui_->pncfupload, ui_->pncfdownload,
                              ui_->pncfpupload, ui_->pncfpdownload})
    button->setEnabled(enabled);
  // The values must not change under a running encoding or decoding.
  for (QScrollArea* page :
       {ui_->SBcfgMainSetup, ui_->SBcfgAdvancedSetup, ui_->SBcfgVariometerSetup})
    page->widget()->setEnabled(enabled);
}

void ConfigurationTab::OnAltitudeUnitChanged(int /*oldUnits*/, int newUnits) {
  // The pages may still show an older unit when a conversion failed before.
  const int shown = pages_.Units();
  // The conversion starts from the unit the pages show rather than oldUnits, because an earlier
  // failed conversion can leave the two apart; when the pages already show newUnits nothing is
  // converted.
  if (newUnits == shown) return;
  try {
    // The lambda is how the conversion switches the pages to the new unit; the catch below reports
    // the values as still shown in the old unit.
    ChangeConfigUnits(State().ConfigImage, pages_, shown, newUnits,
                      [this](int units) { pages_.ApplyUnits(units); });
  } catch (const std::exception& e) {
    // An incomplete polar row is named as the cause when there is one; otherwise the exception's
    // own text is logged. For example, with shown 0 the message begins "...still shown in metres".
    std::string which = pages_.IncompletePolarCodes();
    Window().Log(std::string("The configuration values are still shown in ") + UnitName(shown) +
                 ": " +
                 (which.empty() ? std::string(e.what())
                                : "the polar values of " + which + " are incomplete") +
                 ". Complete them and set the altitude unit again.");
  }
}

// Any edit marks the configuration unsaved, so the discard check before a download or a file load
// will ask first.
void ConfigurationTab::edCfEditingDone() { State().Saved(DataKind::Configuration) = false; }

void ConfigurationTab::PolarCalcClick(const QString& code) {
  const std::string key = code.toStdString();
  const TConfigAddr* row = FindConfigParam(key);
  // The polar editor opens only for a known parameter whose row has control type "CE" and which
  // has a control on the pages; any other code is ignored.
  if (row == nullptr || row->Control != "CE" || pages_.FindControl(key) == nullptr) return;
  const std::string before = pages_.GetText(key);
  TSPolarEdit dialog(Dialogs(), State().SpeedUnits, State().Units, this);
  // The dialog starts from the row's current text split into its parts; any result other than
  // Accepted changes nothing.
  dialog.SetValues(SplitPolarText(before));
  dialog.FormShow();
  if (Dialogs().Exec(dialog) != QDialog::Accepted) return;
  // A value label that Clear emptied gives the row's default part back.
  const std::string after = JoinPolarText(dialog.Values(), row->Items);
  // An unchanged text neither rewrites the row nor marks the configuration unsaved.
  if (after == before) return;
  pages_.SetText(key, after);
  State().Saved(DataKind::Configuration) = false;
}

void ConfigurationTab::PolarDefaultClick(const QString& code) {
  const std::string key = code.toStdString();
  const std::string before = pages_.GetText(key);
  pages_.RestorePolarDefault(key);
  // The before/after comparison keeps a Default click on a row that is already at its default from
  // marking the configuration unsaved.
  if (pages_.GetText(key) != before) State().Saved(DataKind::Configuration) = false;
}

// For example, an empty image or one of exactly 100 bytes counts as none, and one of 101 bytes
// counts as an image.
bool ConfigurationTab::HasImage() { return State().ConfigImage.Size() > kNoImageSize; }

void ConfigurationTab::ShowImage(const MemoryStream& image) {
  // Follows a unit setting that a failed conversion left behind, so the image is decoded in the
  // unit the pages show.
  if (pages_.Units() != State().Units) pages_.ApplyUnits(State().Units);
  DecodeConfigImage(image, pages_, pages_.Units());
}

bool ConfigurationTab::EncodeShown(MemoryStream& image, const std::string& action) {
  try {
    // Encoding uses the pages' own unit, which is the unit the shown numbers are in.
    EncodeConfigImage(image, pages_, pages_.Units());
    return true;
  } catch (const ConversionError& e) {
    const std::string which = pages_.IncompletePolarCodes();
    Window().Log(action + " stopped: " +
                 (which.empty()
                      ? std::string(e.what())
                      : "the polar values of " + which + " are incomplete (" + e.what() + ")") +
                 ". Nothing was written.");
    return false;
  }
}

bool ConfigurationTab::TakeDownload(const std::string& reply) {
  // Field 1 of the split sentence carries the hex data; a reply with fewer than two fields, or an
  // empty field 1, is refused before any decoding.
  const NMEADataArray fields = SplitSentence(reply);
  if (fields.size() < 2 || fields[1].empty()) {
    Window().Log("Configuration download failed: the instrument's reply holds no data.");
    return false;
  }
  MemoryStream read;
  try {
    HexToStream(fields[1], read);
  } catch (const ConversionError& e) {
    Window().Log(std::string("Configuration download failed: the instrument's reply is not "
                             "hexadecimal text (") +
                 e.what() + "). The configuration shown is unchanged.");
    return false;
  }
  // Exactly ConfigReadLength bytes are required; this refusal, like the two before it, leaves the
  // held image and the pages untouched.
  if (read.Size() != ConfigReadLength) {
    Window().Log("Configuration download failed: the instrument sent " +
                 std::to_string(read.Size()) + " bytes instead of " +
                 std::to_string(ConfigReadLength) + ". The configuration shown is unchanged.");
    return false;
  }
  // The image's first 510 bytes are replaced; a longer image loaded from a
  // file keeps its tail.
  MemoryStream image(State().ConfigImage.Bytes());
  image.Seek(0);
  image.Write(read.Bytes());
  // The copy is shown before it is stored, so if decoding throws, the held image stays as it was.
  ShowImage(image);
  State().ConfigImage = std::move(image);
  return true;
}

void ConfigurationTab::pncfdownloadClick() {
  // An unsaved configuration is replaced only after the user agrees to discard it.
  if (!Window().CheckDiscardChanges("configuration")) return;
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Configuration downloading...");
  Link().TransferDirection = 'R';
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    std::string reply;
    // Reads ConfigReadLength bytes at ConfigReadOffset of the configuration memory; the port is
    // flushed whatever the result.
    const int result = ReadMemory(Link().Port(), ConfigMemory, 0, ConfigReadOffset,
                                  ConfigReadLength, reply, Link().EventPump());
    Link().Port().Flush();
    // Success is logged only when the transfer result is good and TakeDownload accepted the reply;
    // TakeDownload logs its own refusals.
    if (transfer.Succeeded(result) && TakeDownload(reply))
      Window().Log("Configuration download finished.");
  });
}

void ConfigurationTab::pncfuploadClick() {
  // With an image of at most kNoImageSize bytes, the upload is refused before any transfer begins.
  if (!HasImage()) {
    Dialogs().Warn(kNoConfiguration);
    return;
  }
  TransferScope transfer = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Configuration uploading...");
  Link().TransferDirection = 'W';
  // Encoded before the port opens: a value that cannot be encoded stops the
  // upload before anything reaches the instrument.
  MemoryStream image(State().ConfigImage.Bytes());
  if (!EncodeShown(image, "Configuration upload")) return;
  // The blocks come from the encoded image, and the held image takes the encoded values before the
  // transfer runs, so it keeps them even if the transfer then fails.
  const auto blocks = ConfigUploadBlocks(image);
  State().ConfigImage = std::move(image);
  transfer.Run([&] {
    if (!transfer.Connect()) return;
    int result = kResultOk;
    // Blocks are written in order, and the first result that is not OK stops the rest; the reset
    // is sent only when every block succeeded. An empty block list leaves result at kResultOk.
    for (const auto& [offset, hex] : blocks) {
      result = WriteMemory(Link().Port(), ConfigMemory, 0, offset, hex, Link().EventPump());
      if (result != kResultOk) break;
    }
    if (!transfer.Succeeded(result)) return;
    ResetInstrument(Link().Port(), Link().EventPump());
    Window().Log("Configuration upload finished.");
  });
}

void ConfigurationTab::pncfloadClick() {
  if (!Window().CheckDiscardChanges("configuration")) return;
  FileDialogRequest request =
      ConfigFileDialog("Open configuration file", State().Folders.ConfigurationsDir);
  // A false result ends the load before any file is read.
  if (!ChooseFileToLoad(request, "Loading configuration from file: ")) return;
  const std::string path = request.FileName;
  MemoryStream image;
  try {
    image = MemoryStream(LoadConfigFile(path));
  } catch (const FileError& e) {
    // A refused file leaves the held image and the pages as they were.
    Dialogs().Error(e.what());
    return;
  }
  // As with a download, the image is shown before it is stored, so the pages and the held image
  // agree.
  ShowImage(image);
  State().ConfigImage = std::move(image);
  Window().Log("Loaded.");
}

void ConfigurationTab::pncfsaveClick() {
  FileDialogRequest request =
      ConfigFileDialog("Save configuration file as", State().Folders.ConfigurationsDir);
  // The proposed name uses the prefix "CF"; the dialog's default suffix adds "kxc".
  request.FileName = Window().DefaultFileName("CF");
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving configuration to file: " + path + "...");
  // Without a downloaded or loaded image the values go into an erased one;
  // that image is not kept, so an upload still asks for a real one first.
  const bool held = HasImage();
  MemoryStream image = held ? MemoryStream(State().ConfigImage.Bytes()) : NewConfigImage();
  // A failed encoding stops before the file is touched.
  if (!EncodeShown(image, "Saving")) return;
  try {
    SaveConfigFile(path, image);
  } catch (const std::exception& e) {
    Dialogs().Error(e.what());
    return;
  }
  // The saved flag is set in both cases, but only a held image is replaced by the encoded copy.
  if (held) State().ConfigImage = std::move(image);
  State().Saved(DataKind::Configuration) = true;
  Window().Log("Saved.");
}

void ConfigurationTab::pncfpdownloadClick() {
  // Each click builds a fresh ConfigPackages, which can enable or disable this tab's controls
  // through the callback.
  ConfigPackages(Context(), [this](bool enabled) { SetControlsEnabled(enabled); }).Download();
}

void ConfigurationTab::pncfpuploadClick() {
  ConfigPackages(Context(), [this](bool enabled) { SetControlsEnabled(enabled); }).Upload();
}

}  // namespace sky::app
