#pragma once
// The main window: header with the port and options buttons, the eight tabs,
// the log panel. It owns the shared state, the settings file, the serial port
// and the device link, and shows what the link reports (LinkView).
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/DialogService.h"
#include "app/SharedState.h"
#include "app/TabContext.h"
#include "app/WindowServices.h"
#include "data/IniFile.h"
#include "protocol/DeviceLink.h"
#include "protocol/LinkView.h"
#include "protocol/SerialPort.h"

class QActionGroup;
class QMenu;

namespace Ui {
class TSMain;
}

namespace sky::app {

class TabPage;
class FlightsTab;
class WaypointsTab;
class RoutesTab;
class ConfigurationTab;
class AudioTab;
class HelpsTab;
class MapsTab;
class AirSpacesTab;

class TSMain : public QMainWindow, public LinkView, public WindowServices {
  Q_OBJECT

 public:
  // `dialogs` answers every dialog (tests pass a scripted one); null means the
  // real message boxes and file dialogs. Runs FormCreate.
  explicit TSMain(DialogService* dialogs = nullptr, QWidget* parent = nullptr);
  ~TSMain() override;

  // Shared state and services, as the tabs see them.
  SharedState& State() { return state_; }
  DeviceLink& Link() { return link_; }
  DialogService& Dialogs() { return *dialogs_; }
  IniFile& Settings() { return settings_; }
  TabContext& Context() { return context_; }
  Ui::TSMain& Form() { return *ui_; }
  QMenu* PortMenu() const { return portMenu_; }

  TabPage* Tab(TabIndex index) const { return tabs_[static_cast<std::size_t>(index)]; }
  FlightsTab* Flights() const;
  WaypointsTab* Waypoints() const;
  RoutesTab* Routes() const;
  ConfigurationTab* Configuration() const;
  AudioTab* Audio() const;
  HelpsTab* Helps() const;
  MapsTab* Maps() const;
  AirSpacesTab* AirSpaces() const;

  // The versions check run at the end of the first showing (set by the code
  // that downloads the versions file).
  std::function<void()> VersionsCheck;
  // The clock of the default file names (tests freeze it).
  std::function<DateTime()> Now = [] { return DateTime::NowLocal(); };

  // Computes the data folder paths and creates the missing folders.
  void SetupFolders();
  // False while the serial port is open or a transfer runs: the tab must not change.
  bool MainPageControlChanging() const;

  // LinkView
  void AppendLog(const std::string& line) override;
  void SetProgressText(const std::string& text) override;
  void SetAbortVisible(bool visible) override;
  void SetBusyVisible(bool visible) override;
  void SetPortButtonsEnabled(bool enabled) override;
  void ShowNewFirmware() override;
  void ProcessEvents() override;
  void PortMenuChanged() override;

  // WindowServices
  void ClearLog() override;
  void Log(const std::string& line) override;
  bool CheckDiscardChanges(const std::string& kind) override;
  std::string DefaultFileName(const std::string& prefix) override;
  void ShowTab(TabIndex tab) override;
  void SetDownloadRunning(bool running) override;

 signals:
  // The altitude unit setting changed in the options dialog (0 metres, 1 feet).
  void AltitudeUnitChanged(int oldUnits, int newUnits);

 public slots:
  void pncomClick();
  void pnoptionsClick();
  void lbabortClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  bool FormClose();
  void MainPageControlChange(int index);
  void OnCurrentTabChanged(int index);
  void CentreOnScreen();
  template <class Tab>
  Tab* AddTab(QWidget* page, TabIndex index);

  std::unique_ptr<Ui::TSMain> ui_;
  std::unique_ptr<DialogService> ownedDialogs_;
  DialogService* dialogs_;
  SharedState state_;
  IniFile settings_;
  std::unique_ptr<SerialPort> port_;
  DeviceLink link_;
  TabContext context_;
  std::array<TabPage*, kTabCount> tabs_{};
  QMenu* portMenu_ = nullptr;
  QActionGroup* portGroup_ = nullptr;
  int currentTab_ = 0;
  bool revertingTab_ = false;
  bool shown_ = false;
  bool logEmpty_ = true;
};

}  // namespace sky::app
