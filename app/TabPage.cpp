#include "app/TabPage.h"

#include "app/WindowServices.h"

namespace sky::app {

TabPage::TabPage(TabContext& context, QWidget* parent) : QWidget(parent), context_(context) {}

TransferScope TabPage::BeginTransfer() {
  return TransferScope(
      Link(), [this](const std::string& line) { Window().Log(line); },
      [this] { SetControlsEnabled(true); });
}

void TabPage::LogUnexpected(const std::string& what) { Window().Log("Error: " + what); }

}  // namespace sky::app
