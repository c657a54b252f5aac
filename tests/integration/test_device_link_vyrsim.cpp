// The device link through the real termios port against the instrument simulator.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/Errors.h"
#include "data/IniFile.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "protocol/TermiosSerialPort.h"
#include "tests/support/Pty.h"
#include "tests/support/RecordingLinkView.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using Lines = std::vector<std::string>;

// The line logged after a serial error or a bad checksum during a transfer; the cases at the end
// expect it.
const char* const kAdvice = "Please verify connection and exit and re-enter from SkyBench mode.";
// The identity line as the link logs it, with the model padded to 13 characters.
const char* const kIdentity = "Model found: VYR KT        Serial number: 12345 Version: 1.23";

// A pseudo-terminal nobody answers on: a device that is present but silent.
using SilentPty = test::Pty;

// The device link reads its candidate devices from SKYBENCH_SERIAL_PORTS; TearDown unsets that
// variable and clears the global abort flag so neither carries over into the next test.
class DeviceLinkVyrSim : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("SKYBENCH_SERIAL_PORTS");
    AbortRequested = false;
  }
  // The value holds glob patterns; several are joined with ':' as in
  // UnsupportedFirstDeviceEndsTheSearch.
  void ListDevices(const std::string& patterns) {
    setenv("SKYBENCH_SERIAL_PORTS", patterns.c_str(), 1);
  }
  std::string StoredComPort() const {
    return IniFile(settings_path).ReadString("Application", "ComPort", "<none>");
  }
  // The end of every transfer, whatever happened.
  void ExpectEnded(const DeviceLink& link, const test::RecordingLinkView& view) {
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(link.Idle);
    EXPECT_TRUE(view.port_buttons_enabled);
    EXPECT_FALSE(view.busy_visible);
    EXPECT_EQ(view.progress, "");
    ASSERT_FALSE(view.log.empty());
    EXPECT_TRUE(view.log.back().ends_with(" Kbytes transferred")) << view.log.back();
  }

  test::TempDir dir;
  std::string settings_path = dir.Path() + "/settings.ini";
  TermiosSerialPort port;
};

// The candidates, in order, are a plain file, a dangling symlink, a silent pseudo-terminal and the
// simulator. Only the silent one leaves an error line in the log.
TEST_F(DeviceLinkVyrSim, AutosearchFindsTheInstrumentAmongDeadCandidates) {
  test::VyrSim sim(dir.Path() + "/sim");
  const std::string devices = sim.DeviceFolder();
  std::ofstream(devices + "/ttyA0") << "a plain file";
  ASSERT_EQ(::symlink((devices + "/gone").c_str(), (devices + "/ttyA1").c_str()), 0);
  SilentPty silent;
  ASSERT_EQ(::symlink(silent.Slave().c_str(), (devices + "/ttyA2").c_str()), 0);
  ListDevices(devices + "/tty*");

  IniFile settings(settings_path);
  test::RecordingLinkView view;
  DeviceLink link(port, settings, view);
  link.RefreshPortMenu();
  EXPECT_EQ(link.PortItems(), (Lines{"Autosearch", devices + "/ttyA0", devices + "/ttyA1",
                                     devices + "/ttyA2", sim.DevicePath()}));
  link.TransferDirection = 'R';
  ASSERT_TRUE(link.ConnectDevice());
  // The identity is asked and logged twice, once by the search and once by the connection to the
  // port it found.
  EXPECT_EQ(view.log,
            (Lines{"Selected com port: Autosearch", "Device discovery...",
                   "Communication error on " + devices + "/ttyA2",
                   "Device found connected to " + sim.DevicePath(), kIdentity,
                   "Try to connect to port " + sim.DevicePath(), "Connected on " + sim.DevicePath(),
                   kIdentity, "PLEASE WAIT. Do not disconnect the device."}));
  EXPECT_EQ(link.ComPort, sim.DevicePath());
  // Item 4 is the simulator's path, after "Autosearch" and the three dead candidates.
  EXPECT_EQ(link.CheckedPortItem(), 4);
  EXPECT_EQ(StoredComPort(), sim.DevicePath());
  EXPECT_TRUE(port.IsOpen());

  std::string reply;
  ASSERT_EQ(ReadMemory(port, 0, 0, 0, 510, reply, link.EventPump()), 0);
  EXPECT_EQ(SplitSentence(reply)[1].size(), 1020u);
  EXPECT_EQ(view.progress.rfind("Writing ", 0), 0u) << view.progress;  // the search left "W"
  link.EndTransfer();
  ExpectEnded(link, view);
  // Exactly the two identify requests and the read reached the simulator.
  EXPECT_EQ(sim.ReceivedSentences(),
            (Lines{"$PKXFVID*5E", "$PKXFVID*5E", "$PKXFRMM,0,0,0,510*53"}));

  // The next connection opens the stored device directly.
  view.log.clear();
  ASSERT_TRUE(link.ConnectDevice());
  // The stored port is tried directly, without a device search.
  EXPECT_EQ(view.log[1], "Try to connect to port " + sim.DevicePath());
  link.EndTransfer();
}

TEST_F(DeviceLinkVyrSim, AbortWhileTheFirstSilentDeviceIsAskedEndsTheSearch) {
  test::TempDir devices;
  SilentPty silent[3];
  Lines paths;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(devices.Path() + "/ttyS" + std::to_string(i));
    ASSERT_EQ(::symlink(silent[i].Slave().c_str(), paths.back().c_str()), 0);
  }
  ListDevices(devices.Path() + "/ttyS*");
  IniFile settings(settings_path);
  test::RecordingLinkView view;
  DeviceLink link(port, settings, view);
  // The click comes while the reply of the first device is awaited: a few
  // passes after its identify request arrived.
  std::string asked;
  int passes_since = 0;
  bool clicked = false;
  view.on_events = [&] {
    if (clicked) return;
    // Collects the 13-byte identify request, "$PKXFVID*5E" plus CR LF, as it arrives on the first
    // silent device.
    if (asked.size() < 13) asked += silent[0].ReadCount(13 - asked.size(), 0);
    // The abort is clicked on the third pump call after the whole request came in, while its reply
    // is still being awaited.
    if (asked.size() == 13 && ++passes_since == 3) {
      link.lbabortClick();
      clicked = true;
    }
  };
  EXPECT_FALSE(link.ConnectDevice());
  EXPECT_TRUE(clicked);
  EXPECT_EQ(asked, "$PKXFVID*5E\r\n");
  EXPECT_EQ(view.log, (Lines{"Selected com port: Autosearch", "Device discovery...",
                             "Device discovery cancelled.", "0.01 Kbytes transferred"}));
  // The other devices were never asked.
  EXPECT_EQ(silent[1].ReadAvailable(0), "");
  EXPECT_EQ(silent[2].ReadAvailable(0), "");
  EXPECT_EQ(link.ComPort, "Autosearch");
  // The abort button is hidden again after the cancelled search.
  EXPECT_FALSE(view.abort_visible);
  ExpectEnded(link, view);
}

TEST_F(DeviceLinkVyrSim, UnsupportedFirstDeviceEndsTheSearch) {
  test::VyrSimOptions other;
  other.model = "VYR XX";
  test::VyrSim first(dir.Path() + "/a", other);
  test::VyrSim second(dir.Path() + "/b");
  ListDevices(first.DeviceFolder() + "/tty*:" + second.DeviceFolder() + "/tty*");
  IniFile settings(settings_path);
  test::RecordingLinkView view;
  DeviceLink link(port, settings, view);
  EXPECT_FALSE(link.ConnectDevice());
  // An unsupported model logs an empty line and ends the search, so the second simulator, although
  // supported, is never asked.
  EXPECT_EQ(view.log, (Lines{"Selected com port: Autosearch", "Device discovery...", "",
                             "Device not found. Please verify the connection cable.",
                             "0.01 Kbytes transferred"}));
  EXPECT_EQ(first.ReceivedSentences(), Lines{"$PKXFVID*5E"});
  EXPECT_TRUE(second.ReceivedSentences().empty());
  EXPECT_EQ(link.ComPort, "Autosearch");
  ExpectEnded(link, view);
}

TEST_F(DeviceLinkVyrSim, StoredPortThatVanishedFallsBackToAutosearch) {
  test::VyrSim sim(dir.Path() + "/sim");
  ListDevices(sim.DeviceFolder() + "/tty*");
  {
    IniFile stored(settings_path);
    stored.WriteString("Application", "ComPort", sim.DeviceFolder() + "/ttyUSB9");
  }
  IniFile settings(settings_path);
  test::RecordingLinkView view;
  DeviceLink link(port, settings, view);
  link.ComPort = settings.ReadString("Application", "ComPort", "");
  link.RefreshPortMenu();
  // The stored device is not among the devices found, so the menu refresh falls back to
  // "Autosearch", item 0.
  EXPECT_EQ(link.ComPort, "Autosearch");
  EXPECT_EQ(link.CheckedPortItem(), 0);
  EXPECT_EQ(link.PortItems(), (Lines{"Autosearch", sim.DevicePath()}));
  ASSERT_TRUE(link.ConnectDevice());
  EXPECT_EQ(link.ComPort, sim.DevicePath());
  link.EndTransfer();
  ExpectEnded(link, view);
}

TEST_F(DeviceLinkVyrSim, FailuresEndTheTransferWithTheirLines) {
  struct Case {
    const char* what;
    std::vector<std::string> sim_args;
    const char* model;
    bool connects;
    // With the port set directly, the connect's identify request is the simulator's first sentence
    // and ReadMemory its second; as the expected tails show, the options numbered 1 act on the
    // connect and those numbered 2 on the read.
    Lines tail;  // the log after "Connected on ..."
  } const cases[] = {
      {"unsupported model", {}, "VYR XX", false, {""}},
      {"silent from the start",
       {"--silent-from", "1"},
       "VYR KT",
       false,
       {"Unable to connect to device..."}},
      {"silent during the transfer",
       {"--silent-from", "2"},
       "VYR KT",
       true,
       {kIdentity, "PLEASE WAIT. Do not disconnect the device.",
        "Error: Serial port time out error.", kAdvice}},
      {"bad checksum",
       {"--bad-checksum-on", "2"},
       "VYR KT",
       true,
       {kIdentity, "PLEASE WAIT. Do not disconnect the device.",
        "Error: NMEA parse checksum error.", kAdvice}},
      {"port disappears",
       {"--vanish-on", "2"},
       "VYR KT",
       true,
       {kIdentity, "PLEASE WAIT. Do not disconnect the device.",
        "Error: Serial port no device answer.", kAdvice}},
      {"reply is not hex",
       {"--nonhex-on", "2"},
       "VYR KT",
       true,
       {kIdentity, "PLEASE WAIT. Do not disconnect the device.", "ZZ is not a Hexformatstring"}},
  };
  // Each case gets a fresh folder and simulator but reuses the fixture's port, so each case also
  // checks that the previous one left the port closed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir folder;
    test::VyrSimOptions options;
    options.model = c.model;
    options.extraArgs = c.sim_args;
    test::VyrSim sim(folder.Path(), options);
    ListDevices(sim.DeviceFolder() + "/tty*");
    IniFile settings;
    test::RecordingLinkView view;
    DeviceLink link(port, settings, view);
    link.ComPort = sim.DevicePath();
    link.RefreshPortMenu();
    link.TransferDirection = 'R';
    const bool connected = link.ConnectDevice();
    EXPECT_EQ(connected, c.connects);
    if (connected) {
      // A handler's transfer: the command, then the end of the transfer on every path.
      try {
        std::string reply;
        MemoryStream image;
        // A non-zero result goes to ReportSerialError, while a reply that is not hex fails only
        // when HexToStream decodes it, and its message is logged as it stands.
        const int result = ReadMemory(port, 0, 0, 0, 510, reply, link.EventPump());
        if (result == 0)
          HexToStream(SplitSentence(reply)[1], image);
        else
          link.ReportSerialError(result);
      } catch (const ConversionError& e) {
        view.AppendLog(e.what());
      }
      link.EndTransfer();
    }
    Lines expected{"Selected com port: " + sim.DevicePath(),
                   "Try to connect to port " + sim.DevicePath(),
                   "Connected on " + sim.DevicePath()};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    // One line more than expected: the byte total at the end, which ExpectEnded checks.
    ASSERT_EQ(view.log.size(), expected.size() + 1) << ::testing::PrintToString(view.log);
    EXPECT_EQ(Lines(view.log.begin(), view.log.end() - 1), expected);
    ExpectEnded(link, view);
  }
}

}  // namespace
}  // namespace sky
