#include "app/HelpsTab.h"

#include "ui_HelpsTab.h"

namespace sky::app {

HelpsTab::HelpsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::HelpsTab>()) {
  ui_->setupUi(this);
}

HelpsTab::~HelpsTab() = default;

void HelpsTab::OnSelected() { ui_->HelpPageControl->setCurrentIndex(0); }
}  // namespace sky::app
