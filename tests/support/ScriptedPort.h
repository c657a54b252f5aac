#pragma once
// A serial port for unit tests: replays canned reply lines, records every
// byte sent and fails on command.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/SerialPort.h"

namespace sky::test {

// The exclusive or of the body's bytes as two upper-case hex digits, worked
// out here on its own so that a reply made for a test never shares a fault
// with the checksum code under test.
std::string XorChecksum(const std::string& body);

// "$" + body + "*" + checksum, without CR LF: a well-formed reply line.
std::string ReplyLine(const std::string& body);

// True when the line is "$" + body + "*" + XorChecksum(body).
bool WellFormedSentence(const std::string& line);

class ScriptedPort : public SerialPort {
 public:
  // Reply steps served by RecvLine in order: those queued for the open device
  // first, then those queued for any device. With nothing queued, Responder is
  // asked; without an answer the receive waits out its silence, asking OnWait
  // once per kWaitSliceMs of it (without sleeping), and times out (9997), or
  // is cancelled (100) as soon as OnWait gives the wait up.
  void AddReply(const std::string& line, const std::string& device = {});
  void AddSentenceReply(const std::string& body, const std::string& device = {});
  void AddReceiveError(int error, const std::string& device = {});
  std::function<std::optional<std::string>(const std::string& device, const std::string& sentence)>
      Responder;

  // The send of the byte with this 0-based index (counted over all sends) fails.
  void FailSendAt(std::size_t byte_index, int error);
  // Connect(device) fails with these numbers.
  void SetConnectFailure(const std::string& device, int error, int system_error = 0);
  // Purge() on this device fails with the error.
  void SetPurgeFailure(const std::string& device, int error);

  const std::string& Sent() const { return sent_; }
  // The complete sentences sent, without CR LF.
  std::vector<std::string> Sentences() const;
  // Their bodies, without "$" and "*" with the checksum; a sentence that is not well formed
  // (WellFormedSentence) fails the running test.
  std::vector<std::string> SentenceBodies() const;
  // Makes Responder acknowledge every sentence with "PKXFWMM,OK" while no more than
  // `*silentAfter` sentences have been sent (always when it is negative), and give no reply
  // after that. `silentAfter` must outlive the port's use.
  void AcknowledgeWrites(const int* silentAfter);
  int SendCalls() const { return send_calls_; }
  int RecvCalls() const { return recv_calls_; }
  // How many times a receive asked OnWait.
  int WaitCalls() const { return wait_calls_; }
  const std::vector<std::string>& Connects() const { return connects_; }
  const std::string& Device() const { return device_; }
  int DeadlockTimeout() const { return deadlock_ms_; }

  void Connect(const std::string& device) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void SetDeadlockTimeout(int ms) override { deadlock_ms_ = ms; }
  void SendString(const std::string& data) override;
  std::string RecvLine(int silence_ms) override;
  void Purge() override;
  void Flush() override;
  int LastError() const override { return error_; }
  void ResetLastError() override {
    error_ = 0;
    system_error_ = 0;
  }
  int LastSystemError() const override { return system_error_; }

 private:
  struct Step {
    std::string line;
    int error = 0;
  };
  std::deque<Step>& Queue(const std::string& device) { return queues_[device]; }

  std::map<std::string, std::deque<Step>> queues_;
  std::map<std::string, std::pair<int, int>> connect_failures_;
  std::map<std::string, int> purge_failures_;
  std::optional<std::size_t> fail_at_;
  int fail_error_ = 0;
  std::string sent_;
  std::string device_;
  std::vector<std::string> connects_;
  bool open_ = false;
  int deadlock_ms_ = 0;
  int error_ = 0;
  int system_error_ = 0;
  int send_calls_ = 0;
  int recv_calls_ = 0;
  int wait_calls_ = 0;
};

}  // namespace sky::test
