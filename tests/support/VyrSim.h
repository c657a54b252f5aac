// Test fixture: the instrument simulator tools/vyrsim/vyrsim.py on a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/SimFlights.h"

namespace sky::test {

// A fresh temporary folder, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// How the simulated instrument takes the length field of a flight-ring read
// (memory type 2) whose offset is not 0: as the end position in the block
// (the bytes offset to length - 1) or as a byte count (offset to
// offset + length - 1, cut at the block end). Reads at offset 0 are the same
// under both.
enum class FlightLengthReading { EndPosition, ByteCount };
inline constexpr FlightLengthReading kFlightLengthReadings[] = {FlightLengthReading::EndPosition,
                                                                FlightLengthReading::ByteCount};
const char* ReadingName(FlightLengthReading reading);  // "end position", "byte count"

struct VyrSimOptions {
  std::string model = "VYR KT", firmware = "1.23", serial = "12345", pilot = "PILOT1";
  // Readings of flash writes the instrument leaves open (see vyrsim.py --help):
  // eraseOn "offset0", "erase-write" or "never"; pastEnd "refuse", "clip" or "spill".
  std::string eraseOn = "offset0", pastEnd = "refuse";
  std::string linkName = "ttyUSB0";
  FlightLengthReading flightLength = FlightLengthReading::EndPosition;
  std::vector<std::string> extraArgs;  // e.g. {"--silent-from", "2"} or {"--flights", "demo"}
};

// Starts the simulator with its files in `folder`:
//   folder/dev/<linkName>  the device link (the simulator's pseudo-terminal)
//   folder/received.txt    every sentence received, one a line, without CR LF
//   folder/state/          config.bin and page-NNN.bin, saved before each write is acknowledged
//   folder/flights.json    the flights in the simulated flight memory
//   folder/vyrsim.log      the simulator's own output
class VyrSim {
 public:
  // Waits (at most 10 s) until the device link exists; throws std::runtime_error on failure.
  explicit VyrSim(const std::string& folder, VyrSimOptions options = {});
  ~VyrSim();
  VyrSim(const VyrSim&) = delete;
  VyrSim& operator=(const VyrSim&) = delete;

  std::string DevicePath() const;                      // folder/dev/<linkName>
  std::string DeviceFolder() const;                    // folder/dev
  std::vector<std::string> ReceivedSentences() const;  // as received, e.g. "$PKXFVID*5E"
  std::string ConfigImage() const;                     // current 510 bytes
  std::string FlashPage(int page) const;               // 4096 bytes (0xFF when never written)
  std::string FlightsJsonPath() const;                 // always written (no flights: empty list)
  std::vector<SimFlight> Flights() const;              // that file read, oldest flight first
  bool Running();                                      // false once the simulator has exited
  void Stop();                                         // SIGTERM and wait; idempotent

 private:
  std::string folder_;
  std::string device_;
  pid_t pid_ = -1;
};

}  // namespace sky::test
