#pragma once
// The Waypoints tab of the main window.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class WaypointsTab;
}

namespace sky::app {

class WaypointsTab : public TabPage {
  Q_OBJECT

 public:
  explicit WaypointsTab(TabContext& context, QWidget* parent = nullptr);
  ~WaypointsTab() override;

 protected:
  std::unique_ptr<Ui::WaypointsTab> ui_;
};

}  // namespace sky::app
