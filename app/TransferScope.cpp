#include "app/TransferScope.h"

#include <exception>

#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"

namespace sky::app {

TransferScope::TransferScope(DeviceLink& link, LogLine log, std::function<void()> restore)
    : link_(link), log_(std::move(log)), restore_(std::move(restore)) {}

TransferScope::~TransferScope() {
  try {
    End();
  } catch (...) {
    // Ending never throws by itself; nothing more can be done here.
  }
  try {
    if (restore_) restore_();
  } catch (...) {
  }
}

bool TransferScope::Connect() {
  End();
  // Counted as connected while the connection is being made: a connection
  // broken off by an exception (port perhaps open, Idle cleared) is still
  // ended, or the window could never close again.
  connected_ = true;
  connected_ = link_.ConnectDevice();
  return connected_;
}

void TransferScope::End() {
  if (!connected_) return;
  connected_ = false;
  link_.EndTransfer();
}

bool TransferScope::Succeeded(int result) {
  if (result == kResultOk) return true;
  if (result == kResultAborted) {
    if (log_) log_("Operation aborted...");
  } else {
    link_.ReportSerialError(result);
  }
  return false;
}

bool TransferScope::Run(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    if (log_) log_(std::string("Error: ") + e.what());
  } catch (...) {
    if (log_) log_("Error: unknown failure");
  }
  End();
  return false;
}

}  // namespace sky::app
