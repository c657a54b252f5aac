#pragma once
// What a tab may ask of the main window, besides the shared state, the device
// link and the dialogs.
#include <string>

#include "app/SharedState.h"

namespace sky::app {

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // The log panel.
  virtual void ClearLog() = 0;
  virtual void Log(const std::string& line) = 0;

  // The discard-changes guard: false when the user answered No (the caller
  // then returns silently, before changing anything).
  virtual bool CheckDiscardChanges(const std::string& kind) = 0;
  // The save dialogs' proposed name: prefix + "-" + "YYYYMMDD-HHNN".
  virtual std::string DefaultFileName(const std::string& prefix) = 0;

  // Shows a tab (refused, like a click, while the serial port is open or a
  // transfer runs).
  virtual void ShowTab(TabIndex tab) = 0;
  // The progress label under the log ("" hides the text).
  virtual void SetProgressText(const std::string& text) = 0;
  // The "Abort" control, whose click asks the running memory write to stop.
  virtual void SetAbortVisible(bool visible) = 0;
  // Lets the window repaint and handle pending clicks during long work.
  virtual void ProcessEvents() = 0;
  // While elevation tiles download: the Abort control and the busy indicator
  // shown, the tabs and the port and options buttons locked; false undoes it
  // and empties the progress label.
  virtual void SetDownloadRunning(bool running) = 0;
};

}  // namespace sky::app
