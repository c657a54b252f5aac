#include "app/RoutesTab.h"

#include "ui_RoutesTab.h"

namespace sky::app {

RoutesTab::RoutesTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::RoutesTab>()) {
  ui_->setupUi(this);
}

RoutesTab::~RoutesTab() = default;

}  // namespace sky::app
