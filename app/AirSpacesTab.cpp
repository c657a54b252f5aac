#include "app/AirSpacesTab.h"

#include "ui_AirSpacesTab.h"

namespace sky::app {

AirSpacesTab::AirSpacesTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::AirSpacesTab>()) {
  ui_->setupUi(this);
}

AirSpacesTab::~AirSpacesTab() = default;

}  // namespace sky::app
