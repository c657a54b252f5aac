#pragma once
// The Maps tab of the main window.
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
