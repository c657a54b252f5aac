#include "app/ConfigurationTab.h"

#include "ui_ConfigurationTab.h"

namespace sky::app {

ConfigurationTab::ConfigurationTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::ConfigurationTab>()) {
  ui_->setupUi(this);
}

ConfigurationTab::~ConfigurationTab() = default;

void ConfigurationTab::OnSelected() { ui_->ConfigPageControl->setCurrentIndex(0); }
}  // namespace sky::app
