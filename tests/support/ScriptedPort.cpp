/*
 * Fakes a serial port for tests. Every send appends to one recorded byte string, which Sentences
 * splits at CR LF. Each receive takes the next scripted step: first from the open device's queue,
 * then from the shared queue under the empty device name, then from Responder, and otherwise it
 * simulates a timeout. Failures can be scripted per device or at a byte index, and they show up
 * through LastError, which every operation clears first. OnStatus hears of connects and of the
 * byte counts written and read.
 */
#include "tests/support/ScriptedPort.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace sky::test {

// Example: the body "AB" gives 0x41 ^ 0x42 = 0x03, which is written as "03". Each byte is XORed as
// an unsigned char, so the sum stays within 0..0xFF and fits the two digits plus the terminator in
// text.
std::string XorChecksum(const std::string& body) {
  unsigned sum = 0;
  for (const unsigned char c : body) sum ^= c;
  char text[3];
  std::snprintf(text, sizeof text, "%02X", sum);
  return text;
}

std::string ReplyLine(const std::string& body) { return "$" + body + "*" + XorChecksum(body); }

// The last '*' is taken, so a body may itself contain '*'. The size test comes before line[0] so
// that an empty line is rejected safely. Example: "$AB*03" is true, and "$AB*3" is false.
bool WellFormedSentence(const std::string& line) {
  const std::size_t star = line.rfind('*');
  return line.size() > 1 && line[0] == '$' && star != std::string::npos &&
         line.substr(star + 1) == XorChecksum(line.substr(1, star - 1));
}

// With the default empty device, the reply goes to the shared queue, which serves any device once
// that device's own queue is empty.
void ScriptedPort::AddReply(const std::string& line, const std::string& device) {
  Queue(device).push_back({line, 0});
}

void ScriptedPort::AddSentenceReply(const std::string& body, const std::string& device) {
  AddReply(ReplyLine(body), device);
}

void ScriptedPort::AddReceiveError(int error, const std::string& device) {
  Queue(device).push_back({{}, error});
}

// Only one failure can be pending, and it is checked against the running length of sent_. It fires
// once and is then cleared.
void ScriptedPort::FailSendAt(std::size_t byte_index, int error) {
  fail_at_ = byte_index;
  fail_error_ = error;
}

void ScriptedPort::SetConnectFailure(const std::string& device, int error, int system_error) {
  connect_failures_[device] = {error, system_error};
}

void ScriptedPort::SetPurgeFailure(const std::string& device, int error) {
  purge_failures_[device] = error;
}

// Bytes after the last CR LF are not returned. Example: "$A*41\r\n$B" gives only "$A*41".
std::vector<std::string> ScriptedPort::Sentences() const {
  std::vector<std::string> list;
  std::size_t from = 0;
  for (std::size_t end; (end = sent_.find("\r\n", from)) != std::string::npos; from = end + 2)
    list.push_back(sent_.substr(from, end - from));
  return list;
}

std::vector<std::string> ScriptedPort::SentenceBodies() const {
  std::vector<std::string> bodies;
  for (const std::string& s : Sentences()) {
    EXPECT_TRUE(WellFormedSentence(s)) << s;
    const std::size_t star = s.rfind('*');
    // A sentence without '*' still gives everything after its first character, so the list keeps
    // one entry per sentence even after a failed expectation.
    bodies.push_back(s.substr(1, star == std::string::npos ? std::string::npos : star - 1));
  }
  return bodies;
}

void ScriptedPort::AcknowledgeWrites(const int* silentAfter) {
  Responder = [this, silentAfter](const std::string&,
                                  const std::string&) -> std::optional<std::string> {
    // The limit is read through the pointer on every call, so a test can change it between
    // receives. It counts sentences sent, not replies given. Example: with 2, it replies while 0
    // to 2 sentences have been sent and is silent from the third on.
    if (*silentAfter >= 0 && static_cast<int>(Sentences().size()) > *silentAfter)
      return std::nullopt;
    return ReplyLine("PKXFWMM,OK");
  };
}

void ScriptedPort::Connect(const std::string& device) {
  ResetLastError();
  // Closing first means a failed connect leaves the port closed with no device. The attempt is
  // still recorded in connects_.
  Close();
  connects_.push_back(device);
  const auto failure = connect_failures_.find(device);
  if (failure != connect_failures_.end()) {
    error_ = failure->second.first;
    system_error_ = failure->second.second;
    return;
  }
  open_ = true;
  device_ = device;
  if (OnStatus) OnStatus(SerialStatus::Connect, device);
}

void ScriptedPort::Close() {
  open_ = false;
  device_.clear();
}

void ScriptedPort::SendString(const std::string& data) {
  ResetLastError();
  ++send_calls_;
  if (!open_) {
    error_ = serial_error::kNotOpen;
    return;
  }
  // The failure fires only in the send whose byte range covers the index. Example: with 10 bytes
  // sent, an index of 12 and a 5-byte send, the range 10..14 covers 12, so 2 bytes are kept, the
  // error is set and no WriteCount is reported. An index that is already behind sent_.size() never
  // fires.
  if (fail_at_ && *fail_at_ >= sent_.size() && *fail_at_ < sent_.size() + data.size()) {
    sent_ += data.substr(0, *fail_at_ - sent_.size());
    fail_at_.reset();
    error_ = fail_error_;
    return;
  }
  sent_ += data;
  if (OnStatus) OnStatus(SerialStatus::WriteCount, std::to_string(data.size()));
}

std::string ScriptedPort::RecvLine(int silence_ms) {
  ResetLastError();
  ++recv_calls_;
  if (!open_) {
    error_ = serial_error::kNotOpen;
    return {};
  }
  Step step;
  if (!queues_[device_].empty()) {
    step = queues_[device_].front();
    queues_[device_].pop_front();
  } else if (!queues_[""].empty()) {
    step = queues_[""].front();
    queues_[""].pop_front();
  } else {
    const auto sentences = Sentences();
    std::optional<std::string> answer;
    // Responder sees the last complete sentence sent and is not asked before any sentence has been
    // sent.
    if (Responder && !sentences.empty()) answer = Responder(device_, sentences.back());
    if (answer) {
      step.line = *answer;
    } else {
      step.error = serial_error::kTimeout;
      // No time passes. OnWait is asked once per started slice: a silence of 2.5 slices asks three
      // times. Without OnWait the loop stops at once and the result is still a timeout.
      for (int waited = 0; waited < silence_ms; waited += kWaitSliceMs) {
        if (!OnWait) break;
        ++wait_calls_;
        if (!OnWait()) {
          step.error = serial_error::kCancelled;
          break;
        }
      }
    }
  }
  if (step.error != 0) {
    error_ = step.error;
    return {};
  }
  // The count adds 2 for the CR LF that the returned line lacks.
  if (OnStatus) OnStatus(SerialStatus::ReadCount, std::to_string(step.line.size() + 2));
  return step.line;
}

void ScriptedPort::Purge() {
  ResetLastError();
  if (!open_) {
    error_ = serial_error::kNotOpen;
    return;
  }
  const auto failure = purge_failures_.find(device_);
  // A purge failure is not consumed; it repeats on every purge of that device.
  if (failure != purge_failures_.end()) error_ = failure->second;
}

void ScriptedPort::Flush() {
  ResetLastError();
  if (!open_) error_ = serial_error::kNotOpen;
}

}  // namespace sky::test
