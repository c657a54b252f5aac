#pragma once
// The Audio tab of the main window.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class AudioTab;
}

namespace sky::app {

class AudioTab : public TabPage {
  Q_OBJECT

 public:
  explicit AudioTab(TabContext& context, QWidget* parent = nullptr);
  ~AudioTab() override;

 protected:
  std::unique_ptr<Ui::AudioTab> ui_;
};

}  // namespace sky::app
