#pragma once
// The AirSpaces tab of the main window.
// When selected (OnSelected) with at least one data row in the airspace grid,
// the class filter list is enabled when the first data row's first cell is
// not empty and disabled when it is; with no data row it is left as it was.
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
