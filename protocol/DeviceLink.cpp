/*
 * Connects the main window to the instrument through a SerialPort, the IniFile settings and a
 * LinkView that shows every result. RefreshPortMenu and PortMenuItemClick keep the port items,
 * checked_item_ and ComPort in step, and store the choice. When ComPort is "Autosearch",
 * DiscoverDevice tries each listed device in turn; ConnectDevice opens and identifies the device,
 * and EndTransfer undoes that. The port's status events reach SerialStatusHook, which keeps
 * BytesTransferred and the progress text. Waits call view_.ProcessEvents so that the abort control
 * can set AbortRequested, which the search loop, SearchWait and the port's OnWait all read.
 */
#include "protocol/DeviceLink.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>
#include <thread>

#include "data/NumberFormat.h"
#include "data/ShownText.h"
#include "protocol/Commands.h"
#include "protocol/PortDiscovery.h"

namespace sky {
namespace {

// Where StoreComPort keeps the chosen device: the key ComPort in the section Application of the
// settings.
constexpr const char* kSection = "Application";
constexpr const char* kComPortKey = "ComPort";
constexpr const char* kAdvice =
    "Please verify connection and exit and re-enter from SkyBench mode.";

// The byte count of a status event; 0 when the text is not a number.
long long EventByteCount(const std::string& value) {
  long long count = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
  // from_chars must use up the whole text: "512" gives 512, while "", "512 " or a number beyond
  // the range of long long give 0.
  if (ec != std::errc() || end != value.data() + value.size()) return 0;
  return count;
}

}  // namespace

DeviceLink::DeviceLink(SerialPort& port, IniFile& settings, LinkView& view)
    : ComPort(kAutosearch), port_(port), settings_(settings), view_(view) {
  port_items_.push_back(kAutosearch);
  // The hook captures this, which is why the destructor clears OnStatus before the link goes away.
  port_.OnStatus = [this](SerialStatus reason, const std::string& value) {
    SerialStatusHook(reason, value);
  };
}

DeviceLink::~DeviceLink() { port_.OnStatus = nullptr; }

std::function<void()> DeviceLink::EventPump() {
  return [this] { view_.ProcessEvents(); };
}

void DeviceLink::StoreComPort() { settings_.WriteString(kSection, kComPortKey, ComPort); }

void DeviceLink::RefreshPortMenu() {
  port_items_.assign(1, kAutosearch);
  checked_item_ = -1;
  bool present = false;
  for (const auto& path : ListSerialDevices()) {
    port_items_.push_back(path);
    if (path == ComPort) {
      // Example: with ComPort "/dev/ttyUSB1" and devices ttyUSB0 and ttyUSB1, the items are
      // Autosearch, ttyUSB0, ttyUSB1 and item 2 is checked; once ttyUSB1 is gone, ComPort falls
      // back to Autosearch with item 0 checked.
      checked_item_ = static_cast<int>(port_items_.size()) - 1;
      present = true;
    }
  }
  if (!present) ComPort.clear();
  if (ComPort.empty() || ComPort == kAutosearch) {
    checked_item_ = 0;
    ComPort = kAutosearch;
  }
  view_.PortMenuChanged();
}

void DeviceLink::PortMenuItemClick(int index) {
  // An index outside the items is ignored, leaving the choice and the settings as they were.
  if (index < 0 || index >= static_cast<int>(port_items_.size())) return;
  checked_item_ = index;
  ComPort = port_items_[static_cast<std::size_t>(index)];
  StoreComPort();
  view_.PortMenuChanged();
}

bool DeviceLink::IsSupportedModel(const std::string& model) {
  return model == "VYR KT       " || model == "VYR LE       ";
}

void DeviceLink::LogIdentity() {
  // The fields are the instrument's own: a long or garbled one is quoted by
  // an excerpt, its controls shown as "?".
  Log("Model found: " + Excerpt(ModelId) + " Serial number: " + Excerpt(SerialNumber) +
      " Version: " + Excerpt(FirmwareVersion));
}

void DeviceLink::LogPermissionAdvice(const std::string& device) {
  const int err = port_.LastSystemError();
  // Only a denied permission earns the advice; any other open failure passes without a line here.
  if (err != EACCES && err != EPERM) return;
  Log("Permission denied on " + device +
      ": this user may not use serial ports. On Linux, add the user to the \"dialout\" group "
      "(sudo usermod -a -G dialout $USER), then log out and in again.");
}

bool DeviceLink::SearchWait(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    view_.ProcessEvents();
    // The abort is tested before the deadline, so an abort during the last slice still returns
    // false.
    if (AbortRequested) return false;
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        left, std::chrono::milliseconds(kWaitSliceMs)));
  }
}

int DeviceLink::DiscoverDevice() {
  TransferDirection = 'W';
  Log("Device discovery...");
  RefreshPortMenu();
  view_.SetAbortVisible(true);
  view_.ProcessEvents();
  AbortRequested = false;

  // While a device is awaited, pending events are handled every 50 ms and
  // an abort gives the wait up at once: no further device is tried.
  struct WaitHook {
    // Clears OnWait on every way out of the search, a thrown exception included, so later receives
    // wait without the abort test.
    SerialPort& port;
    ~WaitHook() { port.OnWait = nullptr; }
  } hook{port_};
  port_.OnWait = [this] {
    view_.ProcessEvents();
    return !AbortRequested;
  };
  auto cancel = [this] {
    port_.Close();
    Log("Device discovery cancelled.");
  };

  // A copy, so that a port menu rebuilt by events handled during the search cannot change the list
  // being walked; item 0, Autosearch, is skipped.
  const std::vector<std::string> items = port_items_;  // the menu as searched
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string& path = items[i];
    view_.ProcessEvents();
    if (AbortRequested) {
      Log("Device discovery cancelled.");
      break;
    }
    view_.SetProgressText("Connection search: " + path);
    port_.Connect(path);
    if (port_.LastError() == 0 && port_.IsOpen()) {
      port_.SetDeadlockTimeout(kSearchTimeoutMs);
      // Gives the newly opened device kSearchSettleMs before purging; an abort in that pause
      // closes the port and ends the search.
      if (!SearchWait(kSearchSettleMs)) {
        cancel();
        break;
      }
      port_.Purge();
      if (port_.LastError() == 0) port_.Flush();
    }
    if (port_.LastError() != 0 || !port_.IsOpen()) {
      LogPermissionAdvice(path);
      port_.Close();
      view_.SetProgressText("");
      continue;
    }
    std::string pilot;
    bool found = false;
    const int result = GetVersionId(port_, ModelId, FirmwareVersion, SerialNumber, pilot, found);
    if (AbortRequested) {  // clicked while the device was asked
      cancel();
      break;
    }
    if (result != 0) {
      Log("Communication error on " + path);
      port_.Close();
      view_.SetProgressText("");
      continue;
    }
    if (!IsSupportedModel(ModelId)) {
      Log("");
      break;  // the port stays open until EndTransfer
    }
    Log("Device found connected to " + path);
    LogIdentity();
    ComPort = path;
    checked_item_ = static_cast<int>(i);
    StoreComPort();
    view_.PortMenuChanged();
    // The port is closed here; ConnectDevice opens the found device again through OpenSerialPort,
    // with the transfer timeout.
    port_.Close();
    view_.SetAbortVisible(false);
    break;
  }

  int result = -1;
  // Success is judged by ComPort alone, which leaves "Autosearch" only when a supported device was
  // found; an abort returns -1 without the not-found line.
  if (!AbortRequested) {
    if (ComPort == kAutosearch)
      Log("Device not found. Please verify the connection cable.");
    else
      result = 0;
  }
  view_.SetProgressText("");
  view_.SetAbortVisible(false);
  return result;
}

void DeviceLink::CloseSerialPort() {
  if (port_.IsOpen()) port_.Close();
}

void DeviceLink::OpenSerialPort() {
  CloseSerialPort();
  port_.Connect(ComPort);
  port_.SetDeadlockTimeout(kTransferTimeoutMs);
  Log("Try to connect to port " + ComPort);
  if (!port_.IsOpen()) LogPermissionAdvice(ComPort);
  port_.Purge();
  port_.Flush();
  // Errors of the purge or the flush are dropped, so the first command starts with no error set;
  // ConnectDevice judges the open by IsOpen instead.
  port_.ResetLastError();
}

bool DeviceLink::ConnectDevice() {
  // The transfer runs from here: events handled from now on (the repaint
  // below among them) see it running and cannot change the tab.
  Idle = false;
  Log("Selected com port: " + ComPort);
  view_.ProcessEvents();
  AbortRequested = false;
  view_.SetPortButtonsEnabled(false);
  view_.ProcessEvents();

  // On success DiscoverDevice has set ComPort to the device found, and OpenSerialPort then opens
  // that device.
  if (ComPort == kAutosearch && DiscoverDevice() != 0) {
    EndTransfer();
    return false;
  }
  OpenSerialPort();
  if (!port_.IsOpen()) {
    Log("Not connected...");
    Log("Please verify the connection cable and set instrument to SkyBench mode.");
    EndTransfer();
    return false;
  }
  BytesTransferred = 0;
  view_.SetBusyVisible(true);
  Log("Connected on " + ComPort);

  std::string pilot;
  bool found = false;
  if (GetVersionId(port_, ModelId, FirmwareVersion, SerialNumber, pilot, found) != 0) {
    Log("Unable to connect to device...");
    EndTransfer();
    return false;
  }
  if (!IsSupportedModel(ModelId)) {
    Log("");
    EndTransfer();
    return false;
  }
  port_.Flush();
  LogIdentity();
  // A plain string comparison of the first four characters: "1.23" against a LatestFirmware of
  // "1.30" announces the new firmware.
  if (!LatestFirmware.empty() && FirmwareVersion.substr(0, 4) < LatestFirmware) {
    Log("NEW KESTRIX VYR FIRMWARE AVAILABLE. Please visit Kestrix web site.");
    view_.ShowNewFirmware();
  }
  Log("PLEASE WAIT. Do not disconnect the device.");
  return true;
}

std::string DeviceLink::Kilobytes() const {
  return FormatPattern("0.00", static_cast<double>(BytesTransferred) / 1024);
}

void DeviceLink::EndTransfer() {
  CloseSerialPort();
  view_.SetPortButtonsEnabled(true);
  Idle = true;
  view_.SetProgressText("");
  view_.SetBusyVisible(false);
  Log(Kilobytes() + " Kbytes transferred");
}

std::string DeviceLink::SerialErrorText(int code) {
  // The codes are the negated serial_error numbers (kTimeout 9997 arrives as -9997); any other
  // code, the user's cancel -100 included, gets the default text.
  switch (code) {
    case -1:
      return "Error: Serial port is closed.";
    case -9991:
      return "Error: Serial port is already open.";
    case -9992:
      return "Error: Serial port is already in use.";
    case -9993:
      return "Error: Serial port wrong parameter.";
    case -9994:
      return "Error: Serial port not open";
    case -9995:
      return "Error: Serial port no device answer.";
    case -9996:
      return "Error: Serial port max buffer error.";
    case -9997:
      return "Error: Serial port time out error.";
    case -9998:
      return "Error: Serial port not read.";
    case -9999:
      return "Error: Serial port frame error.";
    case -10000:
      return "Error: Serial port over run error.";
    case -10001:
      return "Error: Serial port receive over error.";
    case -10002:
      return "Error: Serial port receive parity error.";
    case -10003:
      return "Error: Serial port trasmit full error.";
    case -10099:
      return "Error: NMEA parse checksum error.";
    default:
      return "Error: Serial port unknow error.";
  }
}

void DeviceLink::ReportSerialError(int code) {
  Log(SerialErrorText(code));
  Log(kAdvice);
}

void DeviceLink::SerialStatusHook(SerialStatus reason, const std::string& value) {
  view_.ProcessEvents();
  const char* word = nullptr;
  SerialStatus counted = SerialStatus::WriteCount;
  // The direction picks the label and the counted event: reading counts ReadCount, writing and
  // erasing count WriteCount, and any other direction ignores the event.
  switch (TransferDirection) {
    case 'R':
      word = "Reading ";
      counted = SerialStatus::ReadCount;
      break;
    case 'W':
      word = "Writing ";
      break;
    case 'E':
      word = "Erasing ";
      break;
    default:
      return;
  }
  if (reason == SerialStatus::Connect) {
    BytesTransferred = 0;
  } else if (reason == counted) {
    // Summed in long long and clamped to 0 .. INT32_MAX: 2,147,483,000 bytes plus an event of 1000
    // stay at 2,147,483,647, and a negative count never takes the total below 0.
    const long long total = static_cast<long long>(BytesTransferred) + EventByteCount(value);
    BytesTransferred = static_cast<std::int32_t>(std::min<long long>(
        std::max<long long>(total, 0), std::numeric_limits<std::int32_t>::max()));
    view_.SetProgressText(word + Kilobytes() + " Kbytes");
  }
}

// Only sets the flag; the search loop, SearchWait and OnWait see it at their next round of events.
void DeviceLink::lbabortClick() { AbortRequested = true; }

}  // namespace sky
