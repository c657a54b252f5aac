#include "app/AudioTab.h"

#include "ui_AudioTab.h"

namespace sky::app {

AudioTab::AudioTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::AudioTab>()) {
  ui_->setupUi(this);
}

AudioTab::~AudioTab() = default;

}  // namespace sky::app
