#pragma once
// The Helps tab of the main window.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class HelpsTab;
}

namespace sky::app {

class HelpsTab : public TabPage {
  Q_OBJECT

 public:
  explicit HelpsTab(TabContext& context, QWidget* parent = nullptr);
  ~HelpsTab() override;
  // Shows the first help page ("Main help").
  void OnSelected() override;

 protected:
  std::unique_ptr<Ui::HelpsTab> ui_;
};

}  // namespace sky::app
