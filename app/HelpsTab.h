#pragma once
// The Helps tab of the main window: the three help pages (78 texts) and the
// panel of transfer buttons (download and upload of one of the instrument's
// 14 help slots, load and save of the help file).
#include <memory>
#include <string>

#include "app/HelpEditPages.h"
#include "app/SlotDialog.h"
#include "app/TabPage.h"

namespace Ui {
class HelpsTab;
}

namespace sky::app {

class HelpsTab : public TabPage {
  Q_OBJECT

 public:
  explicit HelpsTab(TabContext& context, QWidget* parent = nullptr);
  ~HelpsTab() override;

  // Builds the help pages (BuildHelpPages).
  void OnFormCreate() override;
  // Shows the first help page ("Main help").
  void OnSelected() override;
  // The four buttons and the help pages.
  void SetControlsEnabled(bool enabled) override;

  // The generated lines and the codec's view of them.
  HelpEditPages& Pages() { return pages_; }
  // The help slot dialog (shlupdown).
  Tshlupdown& SlotChoice() { return *slotDialog_; }

  void BuildHelpPages();

 public slots:
  void pnhldownloadClick();
  void pnhluploadClick();
  void pnhlloadClick();
  void pnhlsaveClick();
  // A user edit of a help text: the help is unsaved.
  void edHlEditingDone();

 protected:
  std::unique_ptr<Ui::HelpsTab> ui_;

 private:
  // The two downloaded replies as the new image, shown on the pages; false
  // (logged) when they do not carry the whole image.
  bool TakeDownload(const std::string& head, const std::string& tail);

  HelpEditPages pages_;
  std::unique_ptr<Tshlupdown> slotDialog_;
};

}  // namespace sky::app
