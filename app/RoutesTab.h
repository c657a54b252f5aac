#pragma once
// The Routes tab of the main window.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class RoutesTab;
}

namespace sky::app {

class RoutesTab : public TabPage {
  Q_OBJECT

 public:
  explicit RoutesTab(TabContext& context, QWidget* parent = nullptr);
  ~RoutesTab() override;

 protected:
  std::unique_ptr<Ui::RoutesTab> ui_;
};

}  // namespace sky::app
