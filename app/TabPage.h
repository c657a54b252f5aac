#pragma once
// The base of every tab of the main window. The main window calls the hooks;
// a tab overrides the ones it needs.
#include <QAbstractButton>
#include <QWidget>
#include <exception>
#include <string>

#include "app/TabContext.h"
#include "app/TransferScope.h"

namespace sky::app {

struct FileDialogRequest;

class TabPage : public QWidget {
  Q_OBJECT

 public:
  TabPage(TabContext& context, QWidget* parent = nullptr);

  // Run once while the main window is created, after the settings were read
  // (build generated editor pages here).
  virtual void OnFormCreate() {}
  // Run once when the main window is first shown, after the data folders were
  // set up (initialise grids here).
  virtual void OnFormShow() {}
  // The tab has just become the current one.
  virtual void OnSelected() {}
  // Enables or disables the tab's own buttons and editors around a transfer.
  virtual void SetControlsEnabled(bool /*enabled*/) {}
  // The altitude unit after a use of the options dialog (0 metres, 1 feet);
  // called every time, so oldUnits may equal newUnits: a tab compares the new
  // unit with the one it shows.
  virtual void OnAltitudeUnitChanged(int /*oldUnits*/, int /*newUnits*/) {}

 protected:
  TabContext& Context() { return context_; }
  SharedState& State() { return context_.State; }
  DeviceLink& Link() { return context_.Link; }
  DialogService& Dialogs() { return context_.Dialogs; }
  IniFile& Settings() { return context_.Settings; }
  WindowServices& Window() { return context_.Window; }

  // A transfer scope that logs to the log panel and, when it ends, runs
  // SetControlsEnabled(true):  TransferScope t = BeginTransfer();
  TransferScope BeginTransfer();

  // The open dialog on `request`; true when a file was chosen and is there
  // (request.FileName): the log is cleared and shows `loading`, the file's
  // name and "...". A chosen file that is not there is logged as
  // "File not found.".
  bool ChooseFileToLoad(FileDialogRequest& request, const std::string& loading);
  // A save that failed: the message in an error box and "Not saved: " and
  // the message in the log.
  void ReportNotSaved(const std::string& message);
  // A refused file or list: the message in an error box and "Error: " and
  // the message in the log.
  void ReportRefusal(const std::string& message);

  // Connects a button's click to a handler of the tab; an exception escaping
  // the handler is written to the log as one line instead of reaching Qt.
  template <class Tab>
  void Bind(QAbstractButton* button, void (Tab::*handler)()) {
    Tab* self = static_cast<Tab*>(this);
    connect(button, &QAbstractButton::clicked, this,
            [this, self, handler] { RunGuarded([self, handler] { (self->*handler)(); }); });
  }

  // Runs a handler body; logs "Error: " + the message of anything it throws.
  template <class Body>
  void RunGuarded(Body&& body) {
    try {
      body();
    } catch (const std::exception& e) {
      LogUnexpected(e.what());
    } catch (...) {
      LogUnexpected("unknown failure");
    }
  }

 private:
  void LogUnexpected(const std::string& what);

  TabContext& context_;
};

}  // namespace sky::app
