#pragma once
// The Maps tab of the main window.
// When selected (OnSelected), the four map bound editors are enabled when the
// map image holds a picture and disabled when it is empty.
#include <memory>

#include "app/TabPage.h"

namespace Ui {
class MapsTab;
}

namespace sky::app {

class MapsTab : public TabPage {
  Q_OBJECT

 public:
  explicit MapsTab(TabContext& context, QWidget* parent = nullptr);
  ~MapsTab() override;

 protected:
  std::unique_ptr<Ui::MapsTab> ui_;
};

}  // namespace sky::app
