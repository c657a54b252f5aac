/*
 * Stands in for the link's view: each override stores its argument or bumps a counter in a public
 * field that tests read afterwards.
 */
#pragma once
// A LinkView for tests: records the log and the state of every control.
#include <functional>
#include <string>
#include <vector>

#include "protocol/LinkView.h"

namespace sky::test {

class RecordingLinkView : public LinkView {
 public:
  void AppendLog(const std::string& line) override { log.push_back(line); }
  void SetProgressText(const std::string& text) override {
    progress = text;
    // progress holds only the latest text, and progress_history holds every text in order.
    progress_history.push_back(text);
  }
  void SetAbortVisible(bool visible) override { abort_visible = visible; }
  void SetBusyVisible(bool visible) override { busy_visible = visible; }
  void SetPortButtonsEnabled(bool enabled) override { port_buttons_enabled = enabled; }
  void ShowNewFirmware() override { ++new_firmware_shown; }
  void ProcessEvents() override {
    ++events_processed;
    // The count rises before on_events runs, so the callback can read how many times it has been
    // reached.
    if (on_events) on_events();
  }
  void PortMenuChanged() override { ++port_menu_changes; }

  std::vector<std::string> log;
  std::string progress;
  std::vector<std::string> progress_history;
  bool abort_visible = false;
  bool busy_visible = false;
  bool port_buttons_enabled = true;
  int new_firmware_shown = 0;
  int events_processed = 0;
  int port_menu_changes = 0;
  std::function<void()> on_events;  // runs inside ProcessEvents (a click, say)
};

}  // namespace sky::test
