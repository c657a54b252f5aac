#pragma once
// What every tab receives from the main window: the shared state, the device
// link, the dialog service, the settings file and the window's own services.
// All references outlive the tabs.
namespace sky {
class DeviceLink;
class IniFile;
}  // namespace sky

namespace sky::app {

struct SharedState;
class DialogService;
class WindowServices;

struct TabContext {
  SharedState& State;
  DeviceLink& Link;
  DialogService& Dialogs;
  IniFile& Settings;
  WindowServices& Window;
};

}  // namespace sky::app
