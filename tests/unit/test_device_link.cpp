/*
 * Checks DeviceLink, which opens the serial connection to the instrument. Each test drives it
 * through a ScriptedPort that replays connect and purge failures, receive errors and reply
 * sentences for each device path, and a RecordingLinkView that records log lines, progress text,
 * button and busy state, and event pumping. Fake devices are empty files in a temp folder listed
 * through the SKYBENCH_SERIAL_PORTS pattern, and Autosearch tries them in name order. The tests
 * cover the serial error texts, the port menu and its stored setting, the automatic search and its
 * abort paths, and direct connection results. They also cover how identity fields are logged, the
 * firmware announcement and the status hook that counts transferred bytes by TransferDirection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "data/IniFile.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "tests/support/RecordingLinkView.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using Lines = std::vector<std::string>;

const char* const kAdvice = "Please verify connection and exit and re-enter from SkyBench mode.";
const char* const kNotFound = "Device not found. Please verify the connection cable.";

// Builds the body of an identify reply: KESTRIX- and the model, then firmware, serial number and a
// pilot field. Callers pass the model unpadded, and the log lines below show it padded.
std::string Identity(const std::string& model, const std::string& firmware = "1.23") {
  return "PKXFVID,KESTRIX-" + model + "," + firmware + ",12345,PILOT1";
}

// A device folder listed through SKYBENCH_SERIAL_PORTS, a settings file and
// a link on a scripted port.
class DeviceLinkTest : public ::testing::Test {
 protected:
  // AbortRequested is shared, so it is cleared on both sides of every test. setenv overwrites any
  // value so the search sees only this fixture's folder.
  void SetUp() override {
    AbortRequested = false;
    setenv("SKYBENCH_SERIAL_PORTS", (dir.Path() + "/ttyUSB*").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SKYBENCH_SERIAL_PORTS");
    AbortRequested = false;
  }
  // An empty file stands for a device node the pattern can list.
  std::string AddDevice(const std::string& name) {
    const std::string path = dir.Path() + "/" + name;
    std::ofstream(path) << "";
    return path;
  }
  std::string StoredComPort() const {
    return IniFile(dir.Path() + "/settings.ini").ReadString("Application", "ComPort", "<none>");
  }
  // The idle state: the link is idle, the port closed, the port buttons enabled, busy and abort
  // hidden and the progress text empty.
  void ExpectIdle() {
    EXPECT_TRUE(link.Idle);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(view.port_buttons_enabled);
    EXPECT_FALSE(view.busy_visible);
    EXPECT_FALSE(view.abort_visible);
    EXPECT_EQ(view.progress, "");
  }

  // The members are built in declaration order. The folder exists before settings takes its path,
  // and the link comes last, holding the port, settings and view. It is also destroyed first,
  // while the port it is registered on still exists.
  test::TempDir dir;
  test::ScriptedPort port;
  IniFile settings{dir.Path() + "/settings.ini"};
  test::RecordingLinkView view;
  DeviceLink link{port, settings, view};
};

TEST(DeviceLinkErrors, ReportSerialErrorTable) {
  // Only these negative codes have their own text. Every other code, including positive ones and
  // -10004, gives the unknown-error text, and each text is followed by the advice line.
  const std::pair<int, const char*> table[] = {
      {-1, "Error: Serial port is closed."},
      {-9991, "Error: Serial port is already open."},
      {-9992, "Error: Serial port is already in use."},
      {-9993, "Error: Serial port wrong parameter."},
      {-9994, "Error: Serial port not open"},
      {-9995, "Error: Serial port no device answer."},
      {-9996, "Error: Serial port max buffer error."},
      {-9997, "Error: Serial port time out error."},
      {-9998, "Error: Serial port not read."},
      {-9999, "Error: Serial port frame error."},
      {-10000, "Error: Serial port over run error."},
      {-10001, "Error: Serial port receive over error."},
      {-10002, "Error: Serial port receive parity error."},
      {-10003, "Error: Serial port trasmit full error."},
      {-10099, "Error: NMEA parse checksum error."},
      {5, "Error: Serial port unknow error."},
      {9997, "Error: Serial port unknow error."},
      {-10004, "Error: Serial port unknow error."},
  };
  for (const auto& [code, text] : table) {
    // New objects for each code, so each log holds only this code's two lines.
    test::ScriptedPort port;
    IniFile settings;
    test::RecordingLinkView view;
    DeviceLink link(port, settings, view);
    link.ReportSerialError(code);
    EXPECT_EQ(view.log, (Lines{text, kAdvice})) << code;
  }
}

TEST_F(DeviceLinkTest, SupportedModels) {
  // A model must match exactly, trailing spaces and upper case included.
  EXPECT_TRUE(DeviceLink::IsSupportedModel("VYR KT       "));
  EXPECT_TRUE(DeviceLink::IsSupportedModel("VYR LE       "));
  EXPECT_FALSE(DeviceLink::IsSupportedModel("VYR KT"));
  EXPECT_FALSE(DeviceLink::IsSupportedModel("VYR XX       "));
  EXPECT_FALSE(DeviceLink::IsSupportedModel("vyr kt       "));
  EXPECT_FALSE(DeviceLink::IsSupportedModel("             "));
}

TEST_F(DeviceLinkTest, PortMenuFollowsTheDevicesPresent) {
  const std::string a = AddDevice("ttyUSB0"), b = AddDevice("ttyUSB1");
  AddDevice("other");
  struct Case {
    std::string stored;
    int checked;
    std::string com_port;
  } const cases[] = {
      {b, 2, b},
      {a, 1, a},
      {dir.Path() + "/ttyUSB7", 0, "Autosearch"},  // unplugged
      {"", 0, "Autosearch"},
      {"Autosearch", 0, "Autosearch"},
  };
  for (const auto& c : cases) {
    link.ComPort = c.stored;
    link.RefreshPortMenu();
    EXPECT_EQ(link.PortItems(), (Lines{"Autosearch", a, b})) << c.stored;
    EXPECT_EQ(link.CheckedPortItem(), c.checked) << c.stored;
    EXPECT_EQ(link.ComPort, c.com_port) << c.stored;
  }
  // Refreshing changes ComPort in memory only.
  EXPECT_EQ(StoredComPort(), "<none>");  // refreshing stores nothing
  EXPECT_GT(view.port_menu_changes, 0);
}

TEST_F(DeviceLinkTest, PickingAPortStoresItAtOnce) {
  const std::string a = AddDevice("ttyUSB0");
  link.RefreshPortMenu();
  // Item 1 is the first device, and the choice is written to the settings file at once. Item 0
  // stores "Autosearch".
  link.PortMenuItemClick(1);
  EXPECT_EQ(link.ComPort, a);
  EXPECT_EQ(link.CheckedPortItem(), 1);
  EXPECT_EQ(StoredComPort(), a);
  link.PortMenuItemClick(0);
  EXPECT_EQ(StoredComPort(), "Autosearch");
  link.PortMenuItemClick(5);  // no such item: nothing changes
  EXPECT_EQ(link.CheckedPortItem(), 0);
}

TEST_F(DeviceLinkTest, NoDeviceFailsTheConnection) {
  // Starts from 'R' to show that a failed search still leaves the direction at 'W'.
  link.TransferDirection = 'R';
  EXPECT_FALSE(link.ConnectDevice());
  EXPECT_EQ(view.log, (Lines{"Selected com port: Autosearch", "Device discovery...", kNotFound,
                             "0.00 Kbytes transferred"}));
  EXPECT_EQ(link.ComPort, "Autosearch");
  EXPECT_EQ(link.TransferDirection, 'W');
  ExpectIdle();
}

TEST_F(DeviceLinkTest, SearchSkipsDevicesThatFailAndStoresTheOneFound) {
  const std::string a = AddDevice("ttyUSB0"), b = AddDevice("ttyUSB1"), c = AddDevice("ttyUSB2"),
                    d = AddDevice("ttyUSB3");
  // a fails to connect and b fails to purge; neither failure is logged. Only c's timeout is
  // logged. d answers twice, once during the search and once after the reconnect, so d is
  // connected twice.
  port.SetConnectFailure(a, 9992);
  port.SetPurgeFailure(b, 9995);
  port.AddReceiveError(9997, c);                 // c never answers
  port.AddSentenceReply(Identity("VYR LE"), d);  // d is the instrument
  port.AddSentenceReply(Identity("VYR LE"), d);  // identified again after the search
  link.TransferDirection = 'R';
  ASSERT_TRUE(link.ConnectDevice());
  EXPECT_EQ(view.log, (Lines{"Selected com port: Autosearch", "Device discovery...",
                             "Communication error on " + c, "Device found connected to " + d,
                             "Model found: VYR LE        Serial number: 12345 Version: 1.23",
                             "Try to connect to port " + d, "Connected on " + d,
                             "Model found: VYR LE        Serial number: 12345 Version: 1.23",
                             "PLEASE WAIT. Do not disconnect the device."}));
  EXPECT_EQ(port.Connects(), (Lines{a, b, c, d, d}));
  EXPECT_EQ(link.ComPort, d);
  // d is the fourth device listed after Autosearch.
  EXPECT_EQ(link.CheckedPortItem(), 4);
  EXPECT_EQ(StoredComPort(), d);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_FALSE(link.Idle);
  EXPECT_FALSE(view.port_buttons_enabled);
  EXPECT_TRUE(view.busy_visible);
  EXPECT_FALSE(view.abort_visible);
  // An open connection carries a deadlock timeout of 10000.
  EXPECT_EQ(port.DeadlockTimeout(), 10000);
  // The search left the direction at "W": a download shows "Writing ".
  EXPECT_EQ(link.TransferDirection, 'W');
  EXPECT_EQ(link.BytesTransferred, 13);  // the identify sentence after connecting
  link.BytesTransferred = 0;
  // 1536 written bytes are counted as 1536/1024 = 1.50 Kbytes.
  port.OnStatus(SerialStatus::WriteCount, "1536");
  EXPECT_EQ(view.progress, "Writing 1.50 Kbytes");
  link.EndTransfer();
  EXPECT_EQ(view.log.back(), "1.50 Kbytes transferred");
  ExpectIdle();
}

TEST_F(DeviceLinkTest, UnsupportedModelEndsTheSearch) {
  const std::string a = AddDevice("ttyUSB0"), b = AddDevice("ttyUSB1");
  // The first device reports a model that is not supported. The search stops there with an empty
  // log line, and b is never opened.
  port.AddSentenceReply(Identity("VYR XX"), a);
  port.AddSentenceReply(Identity("VYR KT"), b);
  EXPECT_FALSE(link.ConnectDevice());
  // The search writes, so its 13-byte identify sentence is counted.
  EXPECT_EQ(view.log, (Lines{"Selected com port: Autosearch", "Device discovery...", "", kNotFound,
                             "0.01 Kbytes transferred"}));
  EXPECT_EQ(port.Connects(), Lines{a});  // the second device is not tried
  EXPECT_EQ(link.ComPort, "Autosearch");
  EXPECT_EQ(StoredComPort(), "<none>");
  ExpectIdle();
}

TEST_F(DeviceLinkTest, AbortCancelsTheSearch) {
  AddDevice("ttyUSB0");
  AddDevice("ttyUSB1");
  int calls = 0;
  // The abort comes from inside the fourth event pump. After it the search logs a cancellation,
  // not the not-found message.
  view.on_events = [&] {
    if (++calls == 4) link.lbabortClick();
  };
  EXPECT_FALSE(link.ConnectDevice());
  ASSERT_GE(view.log.size(), 3u);
  EXPECT_EQ(view.log[1], "Device discovery...");
  EXPECT_EQ(view.log[view.log.size() - 2], "Device discovery cancelled.");
  EXPECT_EQ(view.log.back(), "0.00 Kbytes transferred");
  EXPECT_EQ(std::count(view.log.begin(), view.log.end(), kNotFound), 0);
  EXPECT_LT(port.Connects().size(), 2u);
  ExpectIdle();
}

TEST_F(DeviceLinkTest, AbortWhileADeviceIsAwaitedEndsTheSearchAtOnce) {
  struct Case {
    const char* what;
    // When the click comes, seen from inside the event processing.
    std::function<bool(const test::ScriptedPort&)> now;
    std::size_t sentences;  // identify requests sent before the search ended
  } const cases[] = {
      {"while the device settles after opening",
       [](const test::ScriptedPort& p) { return p.IsOpen() && p.Sentences().empty(); }, 0},
      {"while its reply is awaited",
       [](const test::ScriptedPort& p) {
         // One identify has been sent and the reply has been awaited at least twice, so the click
         // falls mid-wait.
         return p.IsOpen() && p.Sentences().size() == 1 && p.WaitCalls() >= 2;
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder of three silent devices, so the fixture's folder plays no part.
    // TearDown removes the variable afterwards.
    test::TempDir devices;
    setenv("SKYBENCH_SERIAL_PORTS", (devices.Path() + "/ttyUSB*").c_str(), 1);
    Lines paths;
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyUSB2"}) {
      paths.push_back(devices.Path() + "/" + name);
      std::ofstream(paths.back()) << "";
    }
    test::ScriptedPort p;  // no device answers
    test::RecordingLinkView v;
    DeviceLink l(p, settings, v);
    int events_at_click = -1;
    // The click happens once, and the event count at that moment is recorded.
    v.on_events = [&] {
      if (events_at_click < 0 && c.now(p)) {
        events_at_click = v.events_processed;
        l.lbabortClick();
      }
    };
    EXPECT_FALSE(l.ConnectDevice());
    EXPECT_EQ(p.Connects(), Lines{paths[0]});  // no further device is tried
    EXPECT_EQ(p.Sentences().size(), c.sentences);
    // After the click the search handled events once more at most (the pass
    // in which it saw the request).
    ASSERT_GE(events_at_click, 0);
    EXPECT_LE(v.events_processed, events_at_click + 1);
    // 13 bytes show as 13/1024, which is 0.01.
    const std::string sent = c.sentences == 0 ? "0.00" : "0.01";  // the 13-byte identify
    EXPECT_EQ(v.log, (Lines{"Selected com port: Autosearch", "Device discovery...",
                            "Device discovery cancelled.", sent + " Kbytes transferred"}));
    EXPECT_FALSE(static_cast<bool>(p.OnWait));  // the hook goes with the search
    EXPECT_TRUE(l.Idle);
    EXPECT_FALSE(p.IsOpen());
    EXPECT_FALSE(v.abort_visible);
    EXPECT_TRUE(v.port_buttons_enabled);
  }
}

TEST_F(DeviceLinkTest, SilentDeviceKeepsTheWindowAlive) {
  // While the 3 s of silence run out, pending events are handled at short
  // intervals (every 50 ms of waiting).
  const std::string a = AddDevice("ttyUSB0");
  link.TransferDirection = 'R';
  EXPECT_FALSE(link.ConnectDevice());
  // The number of waits is the reply timeout divided by the wait slice, and each wait pumped
  // events at least once.
  EXPECT_EQ(port.WaitCalls(), kReplyTimeoutMs / kWaitSliceMs);
  EXPECT_GE(view.events_processed, port.WaitCalls());
  EXPECT_EQ(view.log, (Lines{"Selected com port: Autosearch", "Device discovery...",
                             "Communication error on " + a, kNotFound, "0.01 Kbytes transferred"}));
  EXPECT_FALSE(static_cast<bool>(port.OnWait));

  // Outside a search nobody asks: a transfer's receive waits undisturbed.
  link.ComPort = a;
  const int waits = port.WaitCalls();
  EXPECT_FALSE(link.ConnectDevice());
  EXPECT_EQ(port.WaitCalls(), waits);
  ExpectIdle();
}

TEST_F(DeviceLinkTest, PermissionDeniedIsSaidInPlainWords) {
  const std::string a = AddDevice("ttyUSB0");
  // A connect failure that carries EACCES is explained in plain words, and the message names the
  // dialout group.
  port.SetConnectFailure(a, 9994, EACCES);
  link.ComPort = a;
  EXPECT_FALSE(link.ConnectDevice());
  ASSERT_EQ(view.log.size(), 6u);
  EXPECT_EQ(view.log[1], "Try to connect to port " + a);
  EXPECT_NE(view.log[2].find("Permission denied on " + a), std::string::npos);
  EXPECT_NE(view.log[2].find("dialout"), std::string::npos);
  EXPECT_EQ(view.log[3], "Not connected...");
  EXPECT_EQ(view.log[4], "Please verify the connection cable and set instrument to SkyBench mode.");
  EXPECT_EQ(view.log[5], "0.00 Kbytes transferred");
  ExpectIdle();

  // During a search the device is skipped, but the reason is logged as well.
  view.log.clear();
  link.ComPort = "Autosearch";
  EXPECT_FALSE(link.ConnectDevice());
  // The search log has five lines: the selected port, discovery, permission denied, not found and
  // the byte total.
  ASSERT_EQ(view.log.size(), 5u);
  EXPECT_NE(view.log[2].find("Permission denied on " + a), std::string::npos);
  EXPECT_EQ(view.log[3], kNotFound);
}

TEST_F(DeviceLinkTest, DirectConnectionOutcomes) {
  const std::string a = AddDevice("ttyUSB0");
  struct Case {
    const char* what;
    std::function<void(test::ScriptedPort&)> script;
    bool ok;
    Lines tail;  // the lines after "Connected on"
  } const cases[] = {
      {"identify times out",
       [](test::ScriptedPort& p) { p.AddReceiveError(9997); },
       false,
       {"Unable to connect to device...", "0.00 Kbytes transferred"}},
      // a download counts what it reads: the 45 bytes of the reply
      {"unsupported model",
       [](test::ScriptedPort& p) { p.AddSentenceReply(Identity("OTHER")); },
       false,
       {"", "0.04 Kbytes transferred"}},
      {"bad checksum",
       [](test::ScriptedPort& p) { p.AddReply("$PKXFVID,x*00"); },
       false,
       {"Unable to connect to device...", "0.01 Kbytes transferred"}},
      {"supported",
       [](test::ScriptedPort& p) { p.AddSentenceReply(Identity("VYR KT")); },
       true,
       {"Model found: VYR KT        Serial number: 12345 Version: 1.23",
        "PLEASE WAIT. Do not disconnect the device."}},
  };
  for (const auto& c : cases) {
    test::ScriptedPort p;
    test::RecordingLinkView v;
    DeviceLink l(p, settings, v);
    l.ComPort = a;
    c.script(p);
    EXPECT_EQ(l.ConnectDevice(), c.ok) << c.what;
    // Every case opens the same way, and only the lines after the connection differ.
    Lines expected{"Selected com port: " + a, "Try to connect to port " + a, "Connected on " + a};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(v.log, expected) << c.what;
    // The port stays open and the link busy only when the connection succeeds.
    EXPECT_EQ(p.IsOpen(), c.ok) << c.what;
    EXPECT_EQ(l.Idle, !c.ok) << c.what;
    EXPECT_EQ(v.port_buttons_enabled, !c.ok) << c.what;
    EXPECT_EQ(p.Connects(), Lines{a}) << c.what;
  }
}

// The identity's fields are the instrument's text: the log quotes them by an
// excerpt of 40 characters, controls, separators and bidirectional controls
// shown as "?", other bytes kept.
TEST_F(DeviceLinkTest, IdentityFieldsAreLoggedAsExcerpts) {
  const std::string a = AddDevice("ttyUSB0");
  struct Case {
    const char* what;
    std::string firmware, serial;
    std::string shownFirmware, shownSerial;
  } const cases[] = {
      {"terminal escape and bell", "1.23\x1B[2J", "12345\x07", "1.23?[2J", "12345?"},
      {"tab, NEL and C1 byte", "1.23\t\xC2\x85",
       "\x9B"
       "12345",
       "1.23??", "?12345"},
      {"bidirectional controls",
       "\xE2\x81\xA6"
       "1.23",
       "\xE2\x80\xAE"
       "54321\xE2\x80\xA8",
       "?1.23", "?54321?"},
      {"huge serial number", "1.23", std::string(30000, '9'), "1.23", std::string(40, '9') + "..."},
      {"Latin-1 and UTF-8 letters kept", "1.23\xE9",
       "N\xC2\xB0"
       "12",
       "1.23\xE9",
       "N\xC2\xB0"
       "12"},
  };
  for (const auto& c : cases) {
    test::ScriptedPort p;
    test::RecordingLinkView v;
    DeviceLink l(p, settings, v);
    l.ComPort = a;
    // The model here is already padded to the width IsSupportedModel requires.
    p.AddSentenceReply("PKXFVID,KESTRIX-VYR KT       ," + c.firmware + "," + c.serial + ",PILOT1");
    ASSERT_TRUE(l.ConnectDevice()) << c.what;
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(),
                         "Model found: VYR KT        Serial number: " + c.shownSerial +
                             " Version: " + c.shownFirmware),
              1)
        << c.what;
    // The fields themselves are kept as they came.
    EXPECT_EQ(l.FirmwareVersion, c.firmware) << c.what;
    EXPECT_EQ(l.SerialNumber, c.serial) << c.what;
    // Closes the connection and returns the link to idle before the next case.
    l.EndTransfer();
  }
}

TEST_F(DeviceLinkTest, NewFirmwareAnnouncement) {
  const std::string a = AddDevice("ttyUSB0");
  struct Case {
    const char* firmware;
    const char* latest;
    bool announced;
  } const cases[] = {
      {"1.23b", "1.24", true}, {"1.23b", "1.23", false}, {"1.23", "", false},
      {"1.3", "1.30", true},   {"2.00", "1.99", false},
  };
  for (const auto& c : cases) {
    test::ScriptedPort p;
    test::RecordingLinkView v;
    DeviceLink l(p, settings, v);
    l.ComPort = a;
    l.LatestFirmware = c.latest;
    p.AddSentenceReply(Identity("VYR KT", c.firmware));
    ASSERT_TRUE(l.ConnectDevice());
    const bool logged =
        std::count(v.log.begin(), v.log.end(),
                   "NEW KESTRIX VYR FIRMWARE AVAILABLE. Please visit Kestrix web site.") == 1;
    EXPECT_EQ(logged, c.announced) << c.firmware << " vs " << c.latest;
    EXPECT_EQ(v.new_firmware_shown, c.announced ? 1 : 0) << c.firmware << " vs " << c.latest;
    // The announcement comes before the final please-wait line.
    EXPECT_EQ(v.log.back(), "PLEASE WAIT. Do not disconnect the device.");
    l.EndTransfer();
  }
}

TEST_F(DeviceLinkTest, StatusHookCountsByDirection) {
  struct Case {
    char direction;
    SerialStatus reason;
    const char* value;
    std::int32_t before, after;
    const char* progress;
  } const cases[] = {
      {'R', SerialStatus::ReadCount, "1536", 0, 1536, "Reading 1.50 Kbytes"},
      {'R', SerialStatus::WriteCount, "1536", 10, 10, ""},
      {'R', SerialStatus::Connect, "/dev/x", 10, 0, ""},
      {'W', SerialStatus::WriteCount, "512", 1024, 1536, "Writing 1.50 Kbytes"},
      {'W', SerialStatus::ReadCount, "512", 1024, 1024, ""},
      {'E', SerialStatus::WriteCount, "10", 0, 10, "Erasing 0.01 Kbytes"},
      {'E', SerialStatus::Connect, "", 99, 0, ""},
      {'X', SerialStatus::Connect, "", 99, 99, ""},
      {'X', SerialStatus::ReadCount, "5", 99, 99, ""},
      {'R', SerialStatus::ReadCount, "abc", 7, 7, "Reading 0.01 Kbytes"},  // not a number: 0
  };
  for (const auto& c : cases) {
    view.progress.clear();
    const int events = view.events_processed;
    link.TransferDirection = c.direction;
    link.BytesTransferred = c.before;
    link.SerialStatusHook(c.reason, c.value);
    EXPECT_EQ(link.BytesTransferred, c.after) << c.direction << c.value;
    EXPECT_EQ(view.progress, c.progress) << c.direction << c.value;
    EXPECT_EQ(view.events_processed, events + 1);
  }
}

TEST_F(DeviceLinkTest, HookIsThePortsStatusCallbackAndEventPumpReachesTheView) {
  link.TransferDirection = 'R';
  port.Connect("x");
  port.AddSentenceReply("PKXFRMM,00");
  std::string reply;
  const int before = view.events_processed;
  // The read goes through the link's event pump, so the status hook counts the bytes received: the
  // reply plus two.
  ASSERT_EQ(ReadMemory(port, 0, 0, 0, 1, reply, link.EventPump()), 0);
  EXPECT_EQ(link.BytesTransferred, static_cast<std::int32_t>(reply.size() + 2));
  // once by the command, once per status event (13 + 1 sends... and one read)
  EXPECT_GT(view.events_processed, before + 1);
}

TEST_F(DeviceLinkTest, EndTransferIsSafeOnEveryPath) {
  // EndTransfer can run twice. Each call logs the total and leaves the link idle.
  link.BytesTransferred = 1536;
  link.EndTransfer();
  link.EndTransfer();
  EXPECT_EQ(view.log, (Lines{"1.50 Kbytes transferred", "1.50 Kbytes transferred"}));
  ExpectIdle();
}

TEST(DeviceLinkLifetime, DestructionReleasesTheStatusCallback) {
  test::ScriptedPort port;
  IniFile settings;
  test::RecordingLinkView view;
  {
    DeviceLink link(port, settings, view);
    // Constructing the link registers its status callback on the port, and destroying the link
    // removes it, so the port never calls a dead link.
    EXPECT_TRUE(static_cast<bool>(port.OnStatus));
  }
  EXPECT_FALSE(static_cast<bool>(port.OnStatus));
}

}  // namespace
}  // namespace sky
