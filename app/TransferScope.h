#pragma once
// One instrument transfer from the first ConnectDevice to the re-enabling of
// the tab's controls. Whatever way the handler leaves (return, error code,
// exception), the scope ends the transfer when a connection is still open
// (port closed, Idle restored, buttons enabled) and then runs `restore`.
//
//   TransferScope t = BeginTransfer();    // TabPage: the tab's log and controls
//   SetControlsEnabled(false);
//   Window().ClearLog(); Window().Log("Configuration downloading...");
//   Link().TransferDirection = 'R';
//   t.Run([&] {
//     if (!t.Connect()) return;
//     const int result = ...;            // the commands
//     if (!t.Succeeded(result)) return;  // -100 or ReportSerialError
//     ...                                // decoding
//   });                                  // EndTransfer and restore follow
//
// Run() logs anything the body throws as one "Error: ..." line before the
// transfer is ended; without Run() the scope still ends the transfer while an
// exception passes through it.
#include <functional>
#include <string>

namespace sky {
class DeviceLink;
}

namespace sky::app {

class TransferScope {
 public:
  using LogLine = std::function<void(const std::string&)>;
  // `log` receives the line for an exception; `restore` re-enables the
  // caller's controls when the scope ends.
  TransferScope(DeviceLink& link, LogLine log, std::function<void()> restore);
  ~TransferScope();
  TransferScope(const TransferScope&) = delete;
  TransferScope& operator=(const TransferScope&) = delete;

  // ConnectDevice; true when the transfer may start. A failed connection has
  // already ended the transfer itself. After End() it may connect again.
  bool Connect();
  // EndTransfer now when connected (for operations that connect twice);
  // does nothing otherwise.
  void End();
  bool Connected() const { return connected_; }

  // The usual reading of a command result: true for success; an abort is
  // logged as "Operation aborted...", any other failure with its error line.
  bool Succeeded(int result);

  // Runs the body; an exception is logged as "Error: " + its message and the
  // connection ended. Returns false when the body threw.
  bool Run(const std::function<void()>& body);

 private:
  DeviceLink& link_;
  LogLine log_;
  std::function<void()> restore_;
  bool connected_ = false;
};

}  // namespace sky::app
