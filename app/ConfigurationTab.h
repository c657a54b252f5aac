#pragma once
// The Configuration tab of the main window: the three parameter pages and
// the panel of transfer buttons (download, upload, load and save of the
// configuration image).
#include <QString>
#include <memory>
#include <string>

#include "app/ConfigPages.h"
#include "app/TabPage.h"
#include "data/MemoryStream.h"

namespace Ui {
class ConfigurationTab;
}

namespace sky::app {

class ConfigurationTab : public TabPage {
  Q_OBJECT

 public:
  explicit ConfigurationTab(TabContext& context, QWidget* parent = nullptr);
  ~ConfigurationTab() override;

  // Builds the parameter pages (BuildConfigPages).
  void OnFormCreate() override;
  // Shows the first parameter page ("Main setup").
  void OnSelected() override;
  // The six transfer buttons and the parameter pages.
  void SetControlsEnabled(bool enabled) override;
  // Re-shows the values in the new unit (the same physical quantity); when a
  // polar text is incomplete the pages stay in the unit they show.
  void OnAltitudeUnitChanged(int oldUnits, int newUnits) override;

  // The generated lines and the codec's view of them.
  ConfigPages& Pages() { return pages_; }
  // The altitude unit the pages show (normally the setting).
  int ShownUnits() const { return pages_.Units(); }

  void BuildConfigPages();

 public slots:
  void pncfdownloadClick();
  void pncfuploadClick();
  void pncfloadClick();
  void pncfsaveClick();
  // The package buttons (ConfigPackages).
  void pncfpdownloadClick();
  void pncfpuploadClick();
  // A user edit on the pages: the configuration is unsaved.
  void edCfEditingDone();
  // The ".." and "C" buttons of a polar row: the polar editor, and the row's
  // default text. A change of the row's text leaves the configuration unsaved.
  void PolarCalcClick(const QString& code);
  void PolarDefaultClick(const QString& code);

 protected:
  std::unique_ptr<Ui::ConfigurationTab> ui_;

 private:
  bool HasImage();
  // Shows an image on the pages, first following a unit setting that the
  // pages could not follow before.
  void ShowImage(const MemoryStream& image);
  // Encodes the shown values into image; on failure logs why (starting with
  // `action`) and returns false, image unchanged.
  bool EncodeShown(MemoryStream& image, const std::string& action);
  // The downloaded reply as the new image; false (logged) when unusable.
  bool TakeDownload(const std::string& reply);

  ConfigPages pages_;
};

}  // namespace sky::app
