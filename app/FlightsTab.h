#pragma once
// The Flights tab of the main window.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class FlightsTab;
}

namespace sky::app {

class FlightsTab : public TabPage {
  Q_OBJECT

 public:
  explicit FlightsTab(TabContext& context, QWidget* parent = nullptr);
  ~FlightsTab() override;

 protected:
  std::unique_ptr<Ui::FlightsTab> ui_;
};

}  // namespace sky::app
