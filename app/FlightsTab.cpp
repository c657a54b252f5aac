#include "app/FlightsTab.h"

#include "ui_FlightsTab.h"

namespace sky::app {

FlightsTab::FlightsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::FlightsTab>()) {
  ui_->setupUi(this);
}

FlightsTab::~FlightsTab() = default;

}  // namespace sky::app
