#pragma once
// The AirSpaces tab of the main window.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class AirSpacesTab;
}

namespace sky::app {

class AirSpacesTab : public TabPage {
  Q_OBJECT

 public:
  explicit AirSpacesTab(TabContext& context, QWidget* parent = nullptr);
  ~AirSpacesTab() override;

 protected:
  std::unique_ptr<Ui::AirSpacesTab> ui_;
};

}  // namespace sky::app
