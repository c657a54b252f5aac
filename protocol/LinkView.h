#pragma once
// What the device link shows in the main window. The window implements it;
// tests use a recording double.
#include <string>

namespace sky {

class LinkView {
 public:
  virtual ~LinkView() = default;
  virtual void AppendLog(const std::string& line) = 0;        // one line appended to the log
  virtual void SetProgressText(const std::string& text) = 0;  // lbprogress
  virtual void SetAbortVisible(bool visible) = 0;             // lbabort
  virtual void SetBusyVisible(bool visible) = 0;              // busy indicator
  virtual void SetPortButtonsEnabled(bool enabled) = 0;       // "Set COM" and "Set options"
  virtual void ShowNewFirmware() = 0;                         // lbnewfirmware shown
  virtual void ProcessEvents() = 0;                           // process pending events / repaint
  virtual void PortMenuChanged() = 0;                         // port menu items or check changed
};

}  // namespace sky
