#pragma once
// The slot choice dialogs: which of the instrument's 12 route slots, 2 user
// audio tables or 14 help texts a transfer concerns. One family with one
// layout: a description, a list of the slot names, Cancel and OK. Each dialog
// leaves its choice in a field of the shared state (RouteSlot, AudioSlot,
// HelpSlot): the slot number from 0, or -1 when the dialog was closed by
// anything but its OK button (Cancel, Escape, the window's close).
//
//   Tshlupdown helpSlots(State().HelpSlot, this);     // once, for the tab's life
//   ...
//   if (helpSlots.Choose(Dialogs(), kHelpDownloadPrompt) < 0) return;
//   const int page = HelpPages[State().HelpSlot];
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QLabel;

namespace Ui {
class SlotDialog;
}

namespace sky::app {

class DialogService;

// The caption and description a caller gives the dialog.
struct SlotPrompt {
  const char* Caption;
  const char* Description;
};
inline constexpr SlotPrompt kRouteDownloadPrompt{"Route download", "Select which route download."};
inline constexpr SlotPrompt kRouteUploadPrompt{"Route Upload", "Select which route upload."};
inline constexpr SlotPrompt kAudioDownloadPrompt{"Audio download", "Select which audio download."};
inline constexpr SlotPrompt kAudioUploadPrompt{"Audio upload",
                                               "Please select where upload your audio."};
inline constexpr SlotPrompt kHelpDownloadPrompt{"Help download", "Select which help download."};
inline constexpr SlotPrompt kHelpUploadPrompt{"Help upload",
                                              "Please select where upload your help."};

class SlotDialog : public QDialog {
  Q_OBJECT

 public:
  ~SlotDialog() override;

  // Sets the caption and the description, shows the dialog modally through
  // the dialog service with the first slot selected, and returns the slot
  // chosen, which is also left in the result field (-1: cancelled).
  int Choose(DialogService& dialogs, const SlotPrompt& prompt);
  int Choose(DialogService& dialogs, const std::string& caption, const std::string& description);

  // The list of slot names (named cbRoute, cbAudio or cbHelp) and the label
  // above it.
  QComboBox* Combo() const;
  QLabel* Description() const;
  // The field of the shared state that receives the choice.
  std::int16_t Result() const { return result_; }

  // The first slot selected; the result field keeps its value until the
  // dialog closes.
  void FormShow();
  // The slot selected becomes the result (-1 when none is); the dialog closes.
  void pnOKClick();
  // The result becomes -1; the dialog closes.
  void pnCancelClick();
  // Escape and the window's close act as Cancel.
  void reject() override;

 protected:
  // `result` is the shared state's field, which must outlive the dialog.
  SlotDialog(const QString& comboName, const QStringList& slotNames, std::int16_t& result,
             QWidget* parent);

 private:
  std::unique_ptr<Ui::SlotDialog> ui_;
  std::int16_t& result_;
  bool okClicked_ = false;
};

// Route slots "Route 1" to "Route 12" (RoutePages), into RouteSlot.
class Tsrteupdown : public SlotDialog {
  Q_OBJECT

 public:
  explicit Tsrteupdown(std::int16_t& routeSlot, QWidget* parent = nullptr);
};

// User audio tables "User 1" and "User 2" (AudioPages), into AudioSlot.
class Tsauupdown : public SlotDialog {
  Q_OBJECT

 public:
  explicit Tsauupdown(std::int16_t& audioSlot, QWidget* parent = nullptr);
};

// The 14 help slots, "USR - User help" to "LN3" (HelpPages), into HelpSlot.
class Tshlupdown : public SlotDialog {
  Q_OBJECT

 public:
  explicit Tshlupdown(std::int16_t& helpSlot, QWidget* parent = nullptr);
};

}  // namespace sky::app
