#include "app/WaypointsTab.h"

#include "ui_WaypointsTab.h"

namespace sky::app {

WaypointsTab::WaypointsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::WaypointsTab>()) {
  ui_->setupUi(this);
}

WaypointsTab::~WaypointsTab() = default;

}  // namespace sky::app
