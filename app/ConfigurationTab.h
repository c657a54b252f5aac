#pragma once
// The Configuration tab of the main window.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class ConfigurationTab;
}

namespace sky::app {

class ConfigurationTab : public TabPage {
  Q_OBJECT

 public:
  explicit ConfigurationTab(TabContext& context, QWidget* parent = nullptr);
  ~ConfigurationTab() override;
  // Shows the first parameter page ("Main setup").
  void OnSelected() override;

 protected:
  std::unique_ptr<Ui::ConfigurationTab> ui_;
};

}  // namespace sky::app
