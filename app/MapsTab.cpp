#include "app/MapsTab.h"

#include "ui_MapsTab.h"

namespace sky::app {

MapsTab::MapsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::MapsTab>()) {
  ui_->setupUi(this);
}

MapsTab::~MapsTab() = default;

}  // namespace sky::app
