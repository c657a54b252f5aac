/*
 * Implements the shared helpers that every tab uses. Each helper works through the window context
 * it holds: the device link, the dialog service and the log panel.
 */
#include "app/TabPage.h"

#include "app/DialogService.h"
#include "app/WindowServices.h"
#include "data/FileIO.h"

namespace sky::app {

TabPage::TabPage(TabContext& context, QWidget* parent) : QWidget(parent), context_(context) {}

TransferScope TabPage::BeginTransfer() {
  // Lines of the transfer go to the log panel; when the scope ends, the tab's controls are enabled
  // again.
  return TransferScope(
      Link(), [this](const std::string& line) { Window().Log(line); },
      [this] { SetControlsEnabled(true); });
}

bool TabPage::ChooseFileToLoad(FileDialogRequest& request, const std::string& loading) {
  // A cancelled dialog returns false without touching the log. A missing file is logged without
  // clearing it.
  if (!Dialogs().OpenFile(request)) return false;
  if (!FileExists(request.FileName)) {
    Window().Log("File not found.");
    return false;
  }
  // Cleared first, so the log shows only this load's lines.
  Window().ClearLog();
  Window().Log(loading + request.FileName + "...");
  return true;
}

void TabPage::ReportNotSaved(const std::string& message) {
  Dialogs().Error(message);
  Window().Log("Not saved: " + message);
}

void TabPage::ReportRefusal(const std::string& message) {
  Dialogs().Error(message);
  Window().Log("Error: " + message);
}

void TabPage::LogUnexpected(const std::string& what) { Window().Log("Error: " + what); }

}  // namespace sky::app
