#pragma once
// The main window's connection to the instrument: the port menu and the
// user's choice of device, the search for the instrument ("Autosearch"),
// opening, identifying and closing, the progress of a transfer and the log
// lines that put every result code into words.
//
// A transfer is framed as: set TransferDirection, ConnectDevice(), the
// commands (ReportSerialError for a failed one), EndTransfer(). A failed
// ConnectDevice() has already logged the reason and ended the transfer.
// EndTransfer() may be called on every path (it never throws by itself and
// does no harm when the port is already closed).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/IniFile.h"
#include "protocol/LinkView.h"
#include "protocol/SerialPort.h"

namespace sky {

class DeviceLink {
 public:
  // Installs SerialStatusHook as the port's status callback.
  DeviceLink(SerialPort& port, IniFile& settings, LinkView& view);
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  static constexpr const char* kAutosearch = "Autosearch";
  static constexpr int kTransferTimeoutMs = 10000;
  static constexpr int kSearchTimeoutMs = 5000;
  // The search's pause between opening a device and asking it.
  static constexpr int kSearchSettleMs = 250;

  std::string ComPort;          // chosen device path, or "Autosearch"
  std::string ModelId;          // 13-character model of the instrument last identified
  std::string FirmwareVersion;  // as the instrument reported it
  std::string SerialNumber;     // as the instrument reported it
  std::string LatestFirmware;   // newest firmware named by the versions file; "" when none
  std::int32_t BytesTransferred = 0;
  char TransferDirection = 'R';  // 'R' read, 'W' write, 'E' erase
  bool Idle = true;

  // Item 0 is "Autosearch", then one device path per item.
  const std::vector<std::string>& PortItems() const { return port_items_; }
  int CheckedPortItem() const { return checked_item_; }
  // Rebuilds the items from the devices present; a ComPort no longer present
  // becomes "Autosearch".
  void RefreshPortMenu();
  // Makes that item the choice and stores it in the settings at once.
  void PortMenuItemClick(int index);

  // The "Autosearch" search: 0 found, -1 not found or cancelled.
  int DiscoverDevice();
  static bool IsSupportedModel(const std::string& model);
  void OpenSerialPort();
  void CloseSerialPort();
  // Opens the port and identifies the instrument; true when a transfer may start.
  bool ConnectDevice();
  // Closes the port and ends the transfer state.
  void EndTransfer();
  // Logs the error's text and the advice line.
  void ReportSerialError(int code);
  // The port's status callback: progress text and byte count.
  void SerialStatusHook(SerialStatus reason, const std::string& value);
  // The abort control: sets AbortRequested.
  void lbabortClick();

  SerialPort& Port() { return port_; }
  // What the commands get as their "process pending events" callback.
  std::function<void()> EventPump();

  // The log text of a result code (without the advice line).
  static std::string SerialErrorText(int code);

 private:
  void Log(const std::string& line) { view_.AppendLog(line); }
  void LogIdentity();
  void LogPermissionAdvice(const std::string& device);
  std::string Kilobytes() const;
  void StoreComPort();
  // Waits ms while handling pending events; false as soon as an abort is requested.
  bool SearchWait(int ms);

  SerialPort& port_;
  IniFile& settings_;
  LinkView& view_;
  std::vector<std::string> port_items_;
  int checked_item_ = 0;
};

}  // namespace sky
