// The Flights tab: flight list, download from the simulated instrument, the
// own flight file, the IGC, KMZ and CSV exports and what a failed download
// leaves behind.
#include <zip.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/FlightListDialog.h"
#include "app/FlightsTab.h"
#include "app/IgcDialog.h"
#include "app/MainWindow.h"
#include "data/FileIO.h"
#include "data/FlightMemory.h"
#include "protocol/Commands.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "protocol/TermiosSerialPort.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/RunTool.h"

using sky::DateTime;
using sky::app::DataKind;
using sky::app::FlightsTab;
using sky::app::TSFList;
using sky::app::TSIgc;
using sky::test::DialogRecord;
using sky::test::FlightLengthReading;
using sky::test::SimFlight;
using sky::test::WindowSandbox;

namespace {

// Names of the 23 value labels on the tab. Labels and HeardLabels read each of them, and tabLayout
// checks that every one exists, so a label added to the tab is only covered once its name is
// listed here.
const char* const kLabels[] = {
    "lbmaxbaro",     "lbminbaro",  "lbmaxgps",  "lbmingps",  "lbmaxspeed", "lbmaxvario",
    "lbminvario",    "lbmaxias",   "lbmaxsats", "lbminsats", "lbpilot",    "lbgtype",
    "lbgid",         "lbstart",    "lbstop",    "lbpoints",  "lbduration", "lbavgairspeed",
    "lbavggndspeed", "lbinterval", "lbmodel",   "lbver",     "lbsn"};

// Builds simulator options that load the demo flights. extraArgs always start with "--flights
// demo" and the caller's arguments follow in order, so DemoFlights({"--nonhex-on", "5"}) gives
// "--flights demo --nonhex-on 5". reading sets how the simulator takes the length of a read inside
// a block, and defaults to EndPosition.
sky::test::VyrSimOptions DemoFlights(
    std::vector<std::string> more = {},
    FlightLengthReading reading = FlightLengthReading::EndPosition) {
  sky::test::VyrSimOptions o;
  o.flightLength = reading;
  o.extraArgs = {"--flights", "demo"};
  for (auto& a : more) o.extraArgs.push_back(a);
  return o;
}

// Every lookup goes through the window's Flights() pointer, which the tests expect to be set once
// the window is created.
FlightsTab& Tab(sky::app::TSMain& w) { return *w.Flights(); }

// Looks the button up by object name anywhere under w. A missing name ends the run with qFatal, so
// callers never click through a null pointer.
QPushButton* Button(QWidget& w, const char* name) {
  auto* b = w.findChild<QPushButton*>(name);
  if (b == nullptr) qFatal("no button %s", name);
  return b;
}

// Takes a snapshot of every label text, keyed by label name. Comparing two snapshots checks all 23
// labels at once, which is how tests show that a failed load or download left the shown flight
// untouched.
std::map<std::string, std::string> Labels(sky::app::TSMain& w) {
  std::map<std::string, std::string> out;
  for (const char* name : kLabels) out[name] = Tab(w).LabelText(name);
  return out;
}

// The same labels as a screen reader hears them.
std::map<std::string, std::string> HeardLabels(sky::app::TSMain& w) {
  std::map<std::string, std::string> out;
  // Walks the same kLabels list as Labels, so both maps have the same keys and
  // labelsOfSmallFlights can compare them whole.
  for (const char* name : kLabels)
    out[name] = sky::test::HeardName(Tab(w).findChild<QLabel*>(name)).toStdString();
  return out;
}

// Formats a number of seconds as hh:mm:ss with at least two digits per field. Hours do not wrap at
// 24, so 90000 gives "25:00:00" and 3725 gives "01:02:05".
std::string Span(std::int64_t s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

// Turns a GPS time in seconds into the text the start and stop labels show, for example "Start: "
// plus this text in labelsOfSmallFlights.
std::string GpsText(std::uint32_t seconds) {
  return DateTime::FromGpsSeconds(seconds).Format("yyyy-mm-dd hh:nn:ss");
}

// The line the flight list dialog should show for a simulated flight.
std::string ExpectedLine(const SimFlight& f) {
  // A flight from GPS second 1000 to 1020 gives "Start UTC: 06/01/1980 - duration: 00:00:20". The
  // difference is taken in signed 64 bits, so it cannot wrap as an unsigned 32-bit subtraction
  // would.
  return "Start UTC: " + DateTime::FromGpsSeconds(f.firstTime).Format("dd/mm/yyyy") +
         " - duration: " + Span(std::int64_t(f.lastTime) - f.firstTime);
}

// A linear search by the simulator's flight name. A name not in the demo set ends the run with
// qFatal, which does not return, so nothing is needed after the loop.
const SimFlight& Named(const std::vector<SimFlight>& flights, const std::string& name) {
  for (const SimFlight& f : flights)
    if (f.name == name) return f;
  qFatal("no simulated flight %s", name.c_str());
}

// Answers the flight list dialog: chooses the line of `f` and presses Download.
std::function<int(QDialog&)> Choose(const SimFlight& f, std::function<void()> before = {}) {
  // The expected line is computed once and captured by value, so the answer stays valid after f is
  // gone. The flight is matched by its text, not its row, because the dialog lists flights in
  // reverse order.
  const std::string line = ExpectedLine(f);
  return [line, before](QDialog& d) {
    auto& list = static_cast<TSFList&>(d);
    int row = -1;
    // If two rows had the same text, the last one wins. If none matches, the answer rejects the
    // dialog without pressing anything, and the calling test then fails on its own checks.
    for (int i = 0; i < list.FlightCount(); ++i)
      if (list.FlightText(i) == line) row = i;
    if (row < 0) return int(QDialog::Rejected);
    list.LBFlights()->setCurrentRow(row);
    // Setting the current row from code does not run the click handler, so LBFlightsClick is
    // called by hand to make the dialog take that row as its SelectedFlight.
    list.LBFlightsClick();
    // The hook runs after the list has been read and a flight chosen, but before Download is
    // pressed. This is where failedDownloadKeepsShownFlight stops the simulator.
    if (before) before();
    Button(d, "pnDownload")->click();
    return d.result();
  };
}

// Downloads one of the simulator's flights through the tab.
void Download(WindowSandbox& box, const SimFlight& f, std::function<void()> before = {}) {
  // The answer must be queued before the click, because the click opens the list dialog and the
  // queued answer is what handles it.
  box.Dialogs().QueueDialog(Choose(f, std::move(before)));
  Button(box.Window(), "pnfldownload")->click();
}

// ---- Synthetic flight images --------------------------------------------------

struct Rec {
  // Fields follow the aggregate order the tests use: time, baro, gps, vario, air, gnd, sats. So
  // {1000, 500, 510, 1.0, 30, 40} is a record at GPS second 1000 with baro 500, GPS altitude 510,
  // vario 1.0, air speed 30, ground speed 40 and the default 9 satellites.
  std::uint32_t time;
  int baro, gps;
  double vario;
  // sats defaults to 9 when an initialiser lists six values. labelsOfSmallFlights gives it as a
  // seventh value.
  int air, gnd, sats = 9;
  bool nanLat = false;  // a stored latitude that is not a number: an unreadable record
};

// Appends the low 16 bits of v, high byte first. 520 gives 0x02 0x08, and a negative value goes in
// two's complement, so -15 gives 0xFF 0xF1.
void Put16(std::string& s, int v) {
  s += char((v >> 8) & 0xFF);
  s += char(v & 0xFF);
}

// A 23-byte record of kind 0.
std::string Record23(const Rec& r) {
  // The record is built in this order: a satellite byte; the time as four bytes, low byte first;
  // latitude and longitude as 4-byte floats in radians, copied in host byte order; baro, then
  // vario times ten, each as 16-bit high-byte-first values; one byte each of air and ground speed;
  // a fixed 16-bit 90; and the GPS altitude. That is 1+4+4+4+2+2+1+1+2+2 = 23 bytes.
  std::string s;
  // The satellite byte keeps only the bits 0x0E of sats minus 3. The default 9 gives 6, 7 gives 4
  // and 11 gives 8.
  s += char((r.sats - 3) & 0x0E);
  // Low byte first: GPS second 1000 (0x3E8) is written as E8 03 00 00.
  for (int i = 0; i < 4; ++i) s += char((r.time >> (8 * i)) & 0xFF);
  // Every record carries the same position. nanLat puts a float NaN in the latitude, which makes
  // the record unreadable while its other fields stay valid.
  const float lat = r.nanLat ? std::nanf("") : float(45.5 * M_PI / 180);
  const float lon = float(8.25 * M_PI / 180);
  char b[4];
  std::memcpy(b, &lat, 4);
  s.append(b, 4);
  std::memcpy(b, &lon, 4);
  s.append(b, 4);
  Put16(s, r.baro);
  // Vario is stored in tenths, rounded to the nearest: -1.5 gives -15, 0.5 gives 5 and 2.0 gives
  // 20.
  Put16(s, int(std::lround(r.vario * 10)));
  // Air and ground speed each take one byte, so only values 0 to 255 go in unchanged.
  s += char(r.air);
  s += char(r.gnd);
  Put16(s, 90);
  Put16(s, r.gps);
  return s;
}

// The trailer for synthetic images. Its identity strings reach the labels, where
// labelsOfSmallFlights sees them padded with spaces, as "Glider typ: TYPE  " and "Pilot: ME    ".
std::string Trailer() {
  return sky::MakeFlightTrailer("TYPE", "ID1", "VYR KT", "1.23", "12345", "ME");
}

// An image is the records back to back with no filler, then the trailer. So n records make n times
// 23 bytes plus kFlightTrailerSize.
std::string Image(const std::vector<Rec>& recs) {
  std::string s;
  for (const Rec& r : recs) s += Record23(r);
  return s + Trailer();
}

// The trailer the simulator's defaults give a downloaded flight.
std::string SimTrailer() {
  // Must match the simulator's defaults field for field, including the model padded with spaces,
  // because downloads are compared byte for byte against the flight's image plus this trailer.
  return sky::MakeFlightTrailer("GLIDER", "ABC123", "VYR KT       ", "1.23", "12345", "PILOT1");
}

std::string WriteFile(WindowSandbox& box, const std::string& name, const std::string& bytes) {
  // Files go under the sandbox root. The path is returned so the same string can be queued for the
  // open dialog and used in the expected messages.
  const std::string path = box.Root() + "/" + name;
  sky::WriteFileAtomic(path, bytes);
  return path;
}

void Load(WindowSandbox& box, const std::string& path) {
  // The path is queued before the click, so the open dialog the button shows takes this path as
  // its answer.
  box.Dialogs().QueueFile(path);
  Button(box.Window(), "pnflload")->click();
}

// filter is the 1-based index of the save filter, in the order kxf, igc, kmz, csv that
// downloadsWrappingFlightAndSavesIt checks. It decides which export runs.
void Save(WindowSandbox& box, const std::string& path, int filter) {
  box.Dialogs().QueueFile(path, filter);
  Button(box.Window(), "pnflsave")->click();
}

// Splits text on end. A trailing separator adds no empty last item, an empty text gives no items,
// and empty items between two separators are kept. For example, "a\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t e = text.find(end, at);
    if (e == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, e - at));
    at = e + end.size();
  }
  return out;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Counts whole-line matches only, so "Saved." inside a longer line is not counted. Tests use it to
// require that a message appears exactly once.
int Count(const std::vector<std::string>& v, const std::string& s) {
  return int(std::count(v.begin(), v.end(), s));
}

}  // namespace

// The Qt test runner runs each private slot as a test. A slot ending in _data fills the rows for
// the slot of the same name without it, which then runs once per row.
class FlightsTabTest : public QObject {
  Q_OBJECT

 private slots:
  void tabLayout();
  void listShowsFlightsNewestFirstAndCancelDownloadsNothing();
  void emptyListDisablesDownload();
  void listDialogChoices();
  void downloadsWrappingFlightAndSavesIt();
  void decodesEveryDemoFlight_data();
  void decodesEveryDemoFlight();
  void failedDownloadKeepsShownFlight_data();
  void failedDownloadKeepsShownFlight();
  void unreadableRecordsAreCounted_data();
  void unreadableRecordsAreCounted();
  void oversizedFlightFileIsRefused();
  void garbledIdentityKeepsModel();
  void igcRefusedForFlightFromFile();
  void igcOfDownloadedFlight();
  void igcSignedWithKeyFromSettings();
  void igcKeepsUntouchedInstrumentTexts();
  void kmzAndCsvExports();
  void labelsOfSmallFlights();
  void emptyFlightIsShownEmptyAndRefused();
  void exportFailureIsReported();
};

void FlightsTabTest::tabLayout() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  QCOMPARE(Button(w, "pnflload")->text(), QString("Load from file"));
  QCOMPARE(Button(w, "pnflsave")->text(), QString("Save to file"));
  QCOMPARE(Button(w, "pnfldownload")->text(), QString("Download from Vyr"));
  QCOMPARE(Tab(w).LabelText("lbgid"), std::string("Glider ID:"));
  QCOMPARE(Tab(w).LabelText("lbmaxbaro"), std::string("Max baro:"));
  // Checks that every listed label exists, and names the missing one if a check fails.
  for (const char* name : kLabels) QVERIFY2(w.findChild<QLabel*>(name) != nullptr, name);
  // Both dialogs already exist, with their titles, before either is shown.
  QCOMPARE(Tab(w).FlightList().windowTitle(), QString("Flights list"));
  QCOMPARE(Tab(w).IgcDialog().windowTitle(), QString("IGC Info"));

  // Nothing to save yet: refused without a file dialog.
  Button(w, "pnflsave")->click();
  // Saving with no flight must stop at this warning before any save file dialog opens.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>{"There is no flight to save."});
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::SaveFile).empty());
}

void FlightsTabTest::listShowsFlightsNewestFirstAndCancelDownloadsNothing() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights());
  sky::app::TSMain& w = box.CreateWindow();
  const auto flights = sim.Flights();
  QCOMPARE(flights.size(), std::size_t(5));

  // The tab's buttons stay disabled while the list is read.
  std::vector<bool> enabledDuringTransfer;
  // A zero-interval timer fires on each pass of the event loop, including the loops that run while
  // the list is read and the dialog is open. So it samples the Download button whenever the link
  // is busy.
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!w.Link().Idle) enabledDuringTransfer.push_back(Button(w, "pnfldownload")->isEnabled());
  });
  probe.start(0);

  std::vector<std::string> lines;
  bool downloadEnabled = false;
  // The answer reads every line, notes whether Download starts out enabled, selects row 2 and
  // cancels. The list is fetched, but no flight should be.
  box.Dialogs().QueueDialog([&](QDialog& d) {
    auto& list = static_cast<TSFList&>(d);
    for (int i = 0; i < list.FlightCount(); ++i) lines.push_back(list.FlightText(i));
    downloadEnabled = Button(d, "pnDownload")->isEnabled();
    list.LBFlights()->setCurrentRow(2);
    list.LBFlightsClick();
    Button(d, "pnCancel")->click();
    return d.result();
  });
  Button(w, "pnfldownload")->click();
  probe.stop();

  QCOMPARE(lines.size(), flights.size());
  for (std::size_t i = 0; i < flights.size(); ++i)
    QCOMPARE(lines[i], ExpectedLine(flights[flights.size() - 1 - i]));
  QVERIFY(downloadEnabled);
  // A non-empty list proves the probe ran at least once while the link was busy; without that, the
  // loop below would pass while checking nothing.
  QVERIFY(!enabledDuringTransfer.empty());
  for (bool e : enabledDuringTransfer) QVERIFY(!e);
  QVERIFY(Contains(box.LogText(), "Flights list download finished."));

  // Cancel: no flight read, nothing changed.
  QCOMPARE(Tab(w).FlightList().DownloadChosen, 0);
  QVERIFY(!Tab(w).FlightList().SelectedFlight);
  // The download tests look for a sentence with "PKXFRMM,2," once a flight is read. After Cancel,
  // no such sentence may appear.
  for (const std::string& s : sim.ReceivedSentences())
    QVERIFY2(!Contains(s, "PKXFRMM,2,"), s.c_str());
  QCOMPARE(w.State().FlightImage.Size(), std::size_t(0));
  // With nothing loaded, the flight counts as saved and not as coming from the instrument.
  QVERIFY(w.State().Saved(DataKind::Flight));
  QVERIFY(!w.State().FromInstrument);
  QVERIFY(Button(w, "pnfldownload")->isEnabled());
  // The serial port is closed again once the list transfer ends.
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void FlightsTabTest::emptyListDisablesDownload() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();  // no flights
  sky::app::TSMain& w = box.CreateWindow();
  bool enabled = true;
  int count = -1;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    auto& list = static_cast<TSFList&>(d);
    count = list.FlightCount();
    enabled = Button(d, "pnDownload")->isEnabled();
    list.pnDownloadClick();  // an empty list: nothing happens
    const int chosen = list.DownloadChosen;
    Button(d, "pnCancel")->click();
    // A nonzero DownloadChosen makes the answer return 99 instead of the cancel result, so the
    // dialog's outcome changes if the empty list let a download through.
    return chosen == 0 ? d.result() : 99;
  });
  Button(w, "pnfldownload")->click();
  QCOMPARE(count, 0);
  QVERIFY(!enabled);
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Warning).empty());
  for (const std::string& s : sim.ReceivedSentences()) QVERIFY(!Contains(s, "PKXFRMM"));
  QVERIFY(w.State().Saved(DataKind::Flight));
}

void FlightsTabTest::listDialogChoices() {
  // The dialog runs on its own here, with ScriptedDialogs recording its warnings instead of a
  // window.
  sky::test::ScriptedDialogs prompts;
  TSFList list(prompts);
  // The four numbers are start block, start offset, end block and end offset, as the checks on the
  // second flight show.
  list.AddFlight("first", {1, 2, 3, 4});
  list.AddFlight("second", {5, 6, 7, 8});

  // Showing selects line 0: Download at once takes it.
  list.FormShow();
  QVERIFY(list.SelectedFlight);
  QCOMPARE(int(list.SelectedFlight->StartBlock), 1);
  list.pnDownloadClick();
  QCOMPARE(list.DownloadChosen, 1);
  QCOMPARE(list.result(), int(QDialog::Accepted));

  // A double click chooses that line and closes.
  list.FormShow();
  // FormShow clears the earlier choice, so DownloadChosen is 0 again before the double click.
  QCOMPARE(list.DownloadChosen, 0);
  list.LBFlights()->setCurrentRow(1);
  list.LBFlightsDblClick();
  QCOMPARE(list.DownloadChosen, 1);
  QCOMPARE(int(list.SelectedFlight->StartBlock), 5);
  QCOMPARE(int(list.SelectedFlight->StartOffset), 6);
  QCOMPARE(int(list.SelectedFlight->EndBlock), 7);
  QCOMPARE(int(list.SelectedFlight->EndOffset), 8);

  // Cancel after choosing a line: nothing chosen.
  list.FormShow();
  list.LBFlights()->setCurrentRow(1);
  list.LBFlightsClick();
  list.pnCancelClick();
  QCOMPARE(list.DownloadChosen, 0);
  QVERIFY(!list.SelectedFlight);
  QCOMPARE(list.result(), int(QDialog::Rejected));

  // No flight chosen and a list: the warning, and the dialog stays.
  list.pnDownloadClick();
  QCOMPARE(prompts.Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>{"You must choose at least one flight."});
  QCOMPARE(list.DownloadChosen, 0);
}

void FlightsTabTest::downloadsWrappingFlightAndSavesIt() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights());
  sky::app::TSMain& w = box.CreateWindow();
  // Replaces the window's clock with a fixed time, so the run does not depend on when it happens.
  w.Now = [] { return DateTime::FromParts(2026, 1, 2, 3, 4, 5); };
  const SimFlight f = Named(sim.Flights(), "wraps 255 to 0");
  // The flight's end block lies below its start block, so the read must wrap around the block
  // numbers.
  QVERIFY(f.endBlock < f.startBlock);
  Download(box, f);
  QVERIFY2(Contains(box.LogText(), "Flight download finished."), box.LogText().c_str());

  // Exactly the flight's bytes, then the trailer.
  const sky::app::SharedState& s = w.State();
  QCOMPARE(s.FlightImage.Size(), std::size_t(f.imageSize) + sky::kFlightTrailerSize);
  QCOMPARE(s.FlightImage.Bytes(), f.image + SimTrailer());
  // One track point per stored record, from the first record's time to the last.
  QCOMPARE(s.TrackPoints.size(), f.points.size());
  QCOMPARE(s.TrackPoints.front().UTC, DateTime::FromGpsSeconds(f.firstTime));
  QCOMPARE(s.TrackPoints.back().UTC, DateTime::FromGpsSeconds(f.lastTime));
  // Starting values lie beyond any altitude in the flight, so the first point sets both.
  int minBaro = 1 << 30, maxBaro = -(1 << 30);
  for (const auto& p : s.TrackPoints) {
    minBaro = std::min(minBaro, p.AltBaro);
    maxBaro = std::max(maxBaro, p.AltBaro);
  }
  QCOMPARE(minBaro, f.minBaro);
  QCOMPARE(maxBaro, f.maxBaro);
  // The point count is one less than the number of track points; the Points label below shows the
  // same number.
  QCOMPARE(s.FlightPointCount, std::int32_t(f.points.size()) - 1);
  // A fresh download counts as unsaved and as coming from the instrument. FromInstrument later
  // decides whether the IGC export is allowed.
  QVERIFY(!s.Saved(DataKind::Flight));
  QVERIFY(s.FromInstrument);
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(Button(w, "pnflsave")->isEnabled());

  // The labels.
  auto labels = Labels(w);
  QCOMPARE(labels["lbstart"], "Start: " + GpsText(f.firstTime));
  QCOMPARE(labels["lbstop"], "Stop: " + GpsText(f.lastTime));
  QCOMPARE(labels["lbpoints"], "Points: " + std::to_string(f.points.size() - 1));
  QCOMPARE(labels["lbduration"], "Duration: " + Span(std::int64_t(f.lastTime) - f.firstTime));
  QCOMPARE(labels["lbmaxbaro"], "Max baro: " + std::to_string(f.maxBaro));
  QCOMPARE(labels["lbminbaro"], "Min baro: " + std::to_string(f.minBaro));
  // The model keeps the space padding it has in the trailer.
  QCOMPARE(labels["lbmodel"], std::string("Model: VYR KT       "));
  QCOMPARE(labels["lbver"], std::string("Version: 1.23"));
  QCOMPARE(labels["lbsn"], std::string("Serial number: 12345"));
  QCOMPARE(labels["lbpilot"], std::string("Pilot: PILOT1"));
  QCOMPARE(labels["lbgtype"], std::string("Glider typ: GLIDER"));
  QCOMPARE(labels["lbgid"], std::string("Glyder ID: ABC123"));
  int maxSats = 0, minSats = 99;
  for (const auto& p : f.points) {
    maxSats = std::max(maxSats, p.sats);
    minSats = std::min(minSats, p.sats);
  }
  QCOMPARE(labels["lbmaxsats"], "Max sats: " + std::to_string(maxSats));
  QCOMPARE(labels["lbminsats"], "Min sats: " + std::to_string(minSats));

  // When the environment variable is set, a picture of the window is saved to the path it names.
  // Nothing is checked on it.
  if (const char* shot = std::getenv("SKYBENCH_FLIGHTS_SCREENSHOT")) w.grab().save(shot);

  // Saved as the own flight file: the image byte for byte, proposed name
  // from the flight's start.
  const std::string path = box.Root() + "/flight.kxf";
  // Filter 1 is the own flight file.
  Save(box, path, 1);
  // The last record is the save file request this save opened.
  const DialogRecord& rec = box.Dialogs().Records().back();
  QCOMPARE(rec.Text, std::string("Save flight file as"));
  // The proposed name is "FL-" followed by the year, month, day, a dash, then the hour and minute
  // of the flight's start in UTC.
  QCOMPARE(rec.Request.FileName,
           "FL-" + DateTime::FromGpsSeconds(f.firstTime).Format("yyyymmdd-hhnn"));
  QCOMPARE(rec.Request.Folder, s.Folders.FlightsDir);
  QVERIFY(rec.Request.OverwritePrompt);
  QCOMPARE(rec.Request.Filters.size(), std::size_t(4));
  const char* const names[] = {"Kestrix flight file", "FAI signed igc file",
                               "Google earth kmz file", "Comma separated values"};
  const char* const patterns[] = {"*.kxf", "*.igc", "*.kmz", "*.csv"};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(rec.Request.Filters[i].Name, std::string(names[i]));
    QCOMPARE(rec.Request.Filters[i].Pattern, std::string(patterns[i]));
  }
  // The file holds the image exactly as held in memory, trailer included.
  QCOMPARE(sky::ReadWholeFile(path), s.FlightImage.Bytes());
  QVERIFY(s.Saved(DataKind::Flight));
  QVERIFY(Contains(box.LogText(), "Saving flight file: " + path + "..."));
  QVERIFY(Contains(box.LogText(), "Saved."));

  // Loaded back: the same labels and bytes; no longer from the instrument.
  Load(box, path);
  QCOMPARE(box.Dialogs().Records().back().Text, std::string("Open kestrix flight file"));
  QCOMPARE(Labels(w), labels);
  QCOMPARE(s.FlightImage.Bytes(), sky::ReadWholeFile(path));
  // Loading from a file clears FromInstrument, even though the bytes equal the download.
  QVERIFY(!s.FromInstrument);
  QVERIFY(Contains(box.LogText(), "Loaded from Kestrix format."));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void FlightsTabTest::decodesEveryDemoFlight_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("reading");
  // Each length reading is combined with each of the five demo flight names, so every row name
  // reads like "normal, length read as " followed by the reading's name.
  for (FlightLengthReading reading : sky::test::kFlightLengthReadings)
    for (const char* n : {"normal", "mid-block start", "10-byte records", "wraps 255 to 0",
                          "single block, kinds 0 and 1"}) {
      const std::string row =
          std::string(n) + ", length read as " + sky::test::ReadingName(reading);
      QTest::newRow(row.c_str()) << QString(n) << int(reading);
    }
}

// Each flight arrives as exactly its stored bytes, whether the instrument
// reads the length of a read inside a block as an end position or as a byte
// count (a flight inside one block is then answered up to the block end),
// and decodes into exactly its records: filler bytes at block ends and
// before a flight that starts inside a block make no point.
void FlightsTabTest::decodesEveryDemoFlight() {
  QFETCH(QString, name);
  QFETCH(int, reading);
  WindowSandbox box;
  // The reading is stored as an int in the data table and converted back here.
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights({}, FlightLengthReading(reading)));
  sky::app::TSMain& w = box.CreateWindow();
  const SimFlight f = Named(sim.Flights(), name.toStdString());
  const sky::app::SharedState& s = w.State();
  // Compares the bytes, then each point's time and baro against the simulator's records, then the
  // three labels that depend on them.
  auto checkPoints = [&] {
    QCOMPARE(s.FlightImage.Size(), std::size_t(f.imageSize) + sky::kFlightTrailerSize);
    QCOMPARE(s.FlightImage.Bytes(), f.image + SimTrailer());
    QCOMPARE(s.TrackPoints.size(), f.points.size());
    for (std::size_t i = 0; i < f.points.size(); ++i) {
      QCOMPARE(s.TrackPoints[i].UTC, DateTime::FromGpsSeconds(f.points[i].time));
      QCOMPARE(s.TrackPoints[i].AltBaro, f.points[i].baro);
    }
    QCOMPARE(Tab(w).LabelText("lbpoints"), "Points: " + std::to_string(f.points.size() - 1));
    QCOMPARE(Tab(w).LabelText("lbmaxbaro"), "Max baro: " + std::to_string(f.maxBaro));
    QCOMPARE(Tab(w).LabelText("lbminbaro"), "Min baro: " + std::to_string(f.minBaro));
  };

  Download(box, f);
  // The finish must be logged exactly once, so a doubled finish also fails.
  QVERIFY2(Count(Lines(box.LogText(), "\n"), "Flight download finished.") == 1,
           box.LogText().c_str());
  checkPoints();
  QVERIFY(s.FromInstrument);
  QVERIFY(!s.Saved(DataKind::Flight));
}

void FlightsTabTest::failedDownloadKeepsShownFlight_data() {
  QTest::addColumn<bool>("stopAfterList");
  QTest::addColumn<QStringList>("simArgs");
  QTest::addColumn<int>("missing");  // bytes of the flight the instrument leaves out
  QTest::newRow("simulator gone after the list") << true << QStringList() << 0;
  // Sentences: identify twice (search, connect) and the list; then identify
  // twice (connect, pilot text) and the flight's block reads.
  QTest::newRow("no reply to the second flight block")
      << false << QStringList({"--silent-from", "7"}) << 0;
  QTest::newRow("flight block reply not hexadecimal")
      << false << QStringList({"--nonhex-on", "6"}) << 0;
  // The second of the normal flight's three blocks comes with half its 4096 bytes.
  QTest::newRow("flight block reply cut short")
      << false << QStringList({"--short-reply-on", "7"}) << 2048;
}

void FlightsTabTest::failedDownloadKeepsShownFlight() {
  QFETCH(bool, stopAfterList);
  QFETCH(QStringList, simArgs);
  QFETCH(int, missing);
  WindowSandbox box;
  std::vector<std::string> more;
  for (const QString& a : simArgs) more.push_back(a.toStdString());
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights(more));
  sky::app::TSMain& w = box.CreateWindow();

  // This flight is loaded first. After the failed download, its bytes, its three points, its
  // labels and its saved state must all be unchanged.
  const std::string image = Image({{1000, 500, 510, 1.0, 30, 40},
                                   {1010, 520, 530, 2.0, 32, 42},
                                   {1020, 540, 550, -1.0, 34, 44}});
  Load(box, WriteFile(box, "shown.kxf", image));
  const auto labels = Labels(w);
  QCOMPARE(labels.at("lbpoints"), std::string("Points: 2"));

  // The first simulated flight. For the cut-short row it must be "normal", which is checked below.
  const SimFlight f = sim.Flights().front();
  Download(box, f, [&] {
    if (stopAfterList) sim.Stop();
  });
  // Exactly one dialog of this kind, the flight list, is recorded. The failure must not open
  // another.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Dialog).size(), std::size_t(1));
  QVERIFY(Contains(box.LogText(), "Flight downloading..."));
  // The trace gathers the log and every sentence the simulator received, so a failed check prints
  // the whole exchange.
  std::string trace = box.LogText();
  for (const std::string& sent : sim.ReceivedSentences()) trace += "\n> " + sent;
  QVERIFY2(!Contains(box.LogText(), "Flight download finished."), trace.c_str());
  // Except for the stopped simulator, each failure happens after a flight read has begun.
  if (!stopAfterList) QVERIFY2(Contains(trace, "PKXFRMM,2,"), trace.c_str());
  if (missing > 0) {
    QCOMPARE(f.name, std::string("normal"));
    // With 2048 bytes missing from the normal flight, the message gives f.imageSize - 2048 bytes
    // received out of f.imageSize.
    const std::string refused =
        "Error: The instrument sent " + std::to_string(f.imageSize - missing) +
        " bytes of the flight instead of " + std::to_string(f.imageSize) + ".";
    QVERIFY2(Count(Lines(box.LogText(), "\n"), refused) == 1, trace.c_str());
  }

  const sky::app::SharedState& s = w.State();
  QCOMPARE(s.FlightImage.Bytes(), image);
  QCOMPARE(s.TrackPoints.size(), std::size_t(3));
  QCOMPARE(Labels(w), labels);
  QVERIFY(s.Saved(DataKind::Flight));
  QVERIFY(!s.FromInstrument);
  // All three buttons are enabled again after the failure.
  for (const char* b : {"pnflload", "pnflsave", "pnfldownload"}) QVERIFY(Button(w, b)->isEnabled());
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
}

void FlightsTabTest::unreadableRecordsAreCounted_data() {
  QTest::addColumn<int>("reading");
  for (FlightLengthReading reading : sky::test::kFlightLengthReadings)
    QTest::newRow(sky::test::ReadingName(reading)) << int(reading);
}

// Records that cannot be read (a stored latitude that is not a number) are
// counted in the finishing line, from a file and from the instrument; the
// flight is still shown with a point for every record.
void FlightsTabTest::unreadableRecordsAreCounted() {
  QFETCH(int, reading);
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights(
      {"--nan-latitude-record", "3", "--nan-latitude-record", "40"}, FlightLengthReading(reading)));
  sky::app::TSMain& w = box.CreateWindow();
  const sky::app::SharedState& s = w.State();

  // These records match good ones except for a NaN latitude. alsoBad is moved to 1030, so the five
  // records run from 1000 to 1040 in steps of 10.
  Rec bad{1010, 520, 530, 2.0, 32, 42};
  bad.nanLat = true;
  Rec alsoBad = bad;
  alsoBad.time = 1030;
  Load(box, WriteFile(box, "two-bad.kxf",
                      Image({{1000, 500, 510, 1.0, 30, 40},
                             bad,
                             {1020, 540, 550, -1.0, 34, 44},
                             alsoBad,
                             {1040, 560, 570, 0.5, 36, 46}})));
  auto lines = Lines(box.LogText(), "\n");
  // The finishing line gains the error count in place of the plain message.
  QCOMPARE(Count(lines, "Loaded from Kestrix format with 2 errors."), 1);
  QCOMPARE(Count(lines, "Loaded from Kestrix format."), 0);
  // Unreadable records still become points: five records give five track points and "Points: 4".
  QCOMPARE(s.TrackPoints.size(), std::size_t(5));
  QCOMPARE(Tab(w).LabelText("lbpoints"), std::string("Points: 4"));

  // A flight inside one block: read to the block end under a byte count.
  const SimFlight f = Named(sim.Flights(), "single block, kinds 0 and 1");
  // The simulator puts NaN latitudes in records 3 and 40 of this flight.
  QCOMPARE(f.nanRecords, std::vector<int>({3, 40}));
  Download(box, f);
  lines = Lines(box.LogText(), "\n");
  // The error count is appended to the plain finishing text, so the line reads "Flight download
  // finished. with 2 errors.".
  QVERIFY2(Count(lines, "Flight download finished. with 2 errors.") == 1, box.LogText().c_str());
  QCOMPARE(Count(lines, "Flight download finished."), 0);
  QCOMPARE(s.FlightImage.Bytes(), f.image + SimTrailer());
  QCOMPARE(s.TrackPoints.size(), f.points.size());
  QCOMPARE(s.TrackPoints.back().UTC, DateTime::FromGpsSeconds(f.lastTime));
  QVERIFY(s.FromInstrument);
}

// A file larger than the whole flight memory and a trailer is no flight file:
// refused with a message, the flight shown stays. One of exactly that size loads.
void FlightsTabTest::oversizedFlightFileIsRefused() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  const std::string shown = Image({{1000, 500, 510, 1.0, 30, 40},
                                   {1010, 520, 530, 2.0, 32, 42},
                                   {1020, 540, 550, -1.0, 34, 44}});
  Load(box, WriteFile(box, "shown.kxf", shown));
  const auto labels = Labels(w);

  // 256 blocks of 4096 bytes and the 40-byte trailer.
  const std::size_t largest = 1048616;
  std::string records;
  // Four records at times 5000 to 5006 with baro 700 to 703, so the file that loads has 4 points
  // and "Max baro: 703".
  for (std::uint32_t t = 0; t < 4; ++t)
    records += Record23({5000 + 2 * t, 700 + int(t), 710, 0.0, 20, 25});
  auto file = [&](std::size_t size) {
    std::string bytes = records;
    // The records are padded with 0xFF bytes up to the size minus the trailer. The padding adds no
    // points, as the 4 points below show.
    bytes.resize(size - sky::kFlightTrailerSize, '\xFF');
    return bytes + Trailer();
  };

  // One byte over the largest allowed size.
  const std::string tooLarge = WriteFile(box, "too-large.kxf", file(largest + 1));
  Load(box, tooLarge);
  const std::string message = "The file " + tooLarge + " is too large to be a flight file.";
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error), std::vector<std::string>{message});
  QVERIFY2(Count(Lines(box.LogText(), "\n"), "Error: " + message) == 1, box.LogText().c_str());
  QVERIFY(!Contains(box.LogText(), "Loaded from Kestrix format"));
  QCOMPARE(w.State().FlightImage.Bytes(), shown);
  QCOMPARE(w.State().TrackPoints.size(), std::size_t(3));
  QCOMPARE(Labels(w), labels);

  // Clearing the recorded dialogs lets the check below see only this load's errors.
  box.Dialogs().Clear();
  const std::string largestFile = file(largest);
  Load(box, WriteFile(box, "largest.kxf", largestFile));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Error).empty());
  QVERIFY2(Count(Lines(box.LogText(), "\n"), "Loaded from Kestrix format.") == 1,
           box.LogText().c_str());
  QCOMPARE(w.State().FlightImage.Bytes(), largestFile);
  QCOMPARE(w.State().TrackPoints.size(), std::size_t(4));
  QCOMPARE(Tab(w).LabelText("lbmaxbaro"), std::string("Max baro: 703"));
}

// A garbled second identify reply does not blank the instrument's identity
// written into the trailer.
void FlightsTabTest::garbledIdentityKeepsModel() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights({"--nonhex-on", "5"}));
  sky::app::TSMain& w = box.CreateWindow();
  Download(box, Named(sim.Flights(), "normal"));
  QVERIFY2(Contains(box.LogText(), "Flight download finished."), box.LogText().c_str());
  QCOMPARE(Tab(w).LabelText("lbmodel"), std::string("Model: VYR KT       "));
  QCOMPARE(Tab(w).LabelText("lbsn"), std::string("Serial number: 12345"));
  QCOMPARE(w.Link().ModelId, std::string("VYR KT       "));
}

void FlightsTabTest::igcRefusedForFlightFromFile() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  Load(box, WriteFile(box, "f.kxf",
                      Image({{1000, 500, 510, 1.0, 30, 40}, {1010, 520, 530, 2.0, 32, 42}})));
  const std::string target = box.Root() + "/f.igc";
  // Filter 2 is the IGC export. A flight loaded from a file stops at this error before any IGC
  // dialog opens, and the saved flag set by the load stays.
  Save(box, target, 2);
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error),
           std::vector<std::string>{"In order to save an IGC signed file, the flight must be "
                                    "downloaded directly from the instrument."});
  QVERIFY(Contains(box.LogText(), "IGC file not saved."));
  QVERIFY(!Contains(box.LogText(), "Saved."));
  QVERIFY(!sky::FileExists(target));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Dialog).empty());
  QVERIFY(w.State().Saved(DataKind::Flight));
}

void FlightsTabTest::igcOfDownloadedFlight() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights());
  sky::app::TSMain& w = box.CreateWindow();
  const SimFlight f = Named(sim.Flights(), "normal");
  Download(box, f);
  QVERIFY(w.State().FromInstrument);

  // Cancel: nothing written, no "Saved.", flag unchanged.
  const std::string cancelled = box.Root() + "/cancelled.igc";
  // pilot starts as "x", so an empty value afterwards shows the field was read and held nothing.
  QString pilot = "x", type, id;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    pilot = d.findChild<QLineEdit*>("edpilot")->text();
    type = d.findChild<QLineEdit*>("edgtyp")->text();
    id = d.findChild<QLineEdit*>("edgid")->text();
    Button(d, "pnCancel")->click();
    return d.result();
  });
  Save(box, cancelled, 2);
  QCOMPARE(pilot, QString());
  QCOMPARE(type, QString("GLIDER"));
  QCOMPARE(id, QString("ABC123"));
  // The IGC information was read from the instrument before the dialog opened, even though the
  // user then cancelled.
  QVERIFY(Contains(box.LogText(), "IGC informations download finished."));
  QVERIFY(!sky::FileExists(cancelled));
  QVERIFY(!Contains(box.LogText(), "Saved."));
  // Cancel leaves the download unsaved.
  QVERIFY(!w.State().Saved(DataKind::Flight));

  // Save: the pilot typed, the glider ID limited to three typed characters.
  const std::string target = box.Root() + "/flight.igc";
  box.Dialogs().QueueDialog([&](QDialog& d) {
    d.findChild<QLineEdit*>("edpilot")->setText("Anna");
    QLineEdit* gid = d.findChild<QLineEdit*>("edgid");
    gid->clear();
    // Four characters typed through the keyboard leave three in the field, because the glider ID
    // field takes at most three typed characters.
    QTest::keyClicks(gid, "XYZW");
    id = gid->text();
    Button(d, "pnSave")->click();
    return d.result();
  });
  Save(box, target, 2);
  QCOMPARE(id, QString("XYZ"));
  QVERIFY2(sky::FileExists(target), box.LogText().c_str());
  QVERIFY(Contains(box.LogText(), "Saved."));
  QVERIFY(w.State().Saved(DataKind::Flight));

  // IGC lines end in CR LF. Each line starting with B must be 47 characters, with one such line
  // per track point.
  const auto lines = Lines(sky::ReadWholeFile(target), "\r\n");
  std::size_t b = 0;
  for (const std::string& line : lines)
    if (!line.empty() && line[0] == 'B') {
      ++b;
      QCOMPARE(line.size(), std::size_t(47));
    }
  QCOMPARE(b, w.State().TrackPoints.size());
  QCOMPARE(b, f.points.size());
  QCOMPARE(Count(lines, "HFPLTPILOTINCHARGE:Anna"), 1);
  QCOMPARE(Count(lines, "HFGTYGLIDERTYPE:GLIDER"), 1);
  QCOMPARE(Count(lines, "HFGIDGLIDERID:XYZ"), 1);
  QCOMPARE(Count(lines, "AXKX000Kestrix VYR KT        s/n:12345"), 1);

  // An independent reader takes the file.
  const long rows = sky::test::GpsbabelTrackPoints("igc", target, box.Root());
  QVERIFY2(rows >= 0, "gpsbabel refused the file");
  // gpsbabel makes two tracks of the fixes: pressure and GNSS altitude.
  QCOMPARE(rows, 2 * long(b));
}

// The key file and passphrase named in the settings sign the file; a key file
// that cannot be used is reported without showing the passphrase.
void FlightsTabTest::igcSignedWithKeyFromSettings() {
  using sky::test::RunTool;
  WindowSandbox box;
  const std::string dir = box.Root() + "/";
  const std::string pass = "Secret-77";
  // Makes a 512-bit RSA key encrypted with the passphrase, plus its public half. If either openssl
  // call fails, the test is skipped rather than failed.
  if (RunTool({"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:512",
               "-aes-256-cbc", "-pass", "pass:" + pass, "-out", dir + "key.pem"},
              dir + "genpkey.log") != 0 ||
      RunTool({"openssl", "pkey", "-in", dir + "key.pem", "-passin", "pass:" + pass, "-pubout",
               "-out", dir + "pub.pem"},
              dir + "pkey.log") != 0)
    QSKIP("openssl cannot make a key here");
  // The settings name the key file and its passphrase; nothing is typed at save time.
  box.WriteSettings("[Application]\nIgcKeyFile=" + dir + "key.pem\nIgcKeyPassphrase=" + pass +
                    "\n");
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights());
  sky::app::TSMain& w = box.CreateWindow();
  Download(box, Named(sim.Flights(), "normal"));
  auto pressSave = [](QDialog& d) {
    Button(d, "pnSave")->click();
    return d.result();
  };

  const std::string target = dir + "signed.igc";
  box.Dialogs().QueueDialog(pressSave);
  Save(box, target, 2);
  QVERIFY2(Contains(box.LogText(), "Saved."), box.LogText().c_str());
  const std::string igc = sky::ReadWholeFile(target);
  // The signature starts at the first line beginning with G. Everything before it, up to and
  // including that line's leading CR LF, is the signed text.
  const std::size_t g = igc.find("\r\nG");
  QVERIFY(g != std::string::npos);
  std::string hex;
  // The G lines are joined without their leading G. A 512-bit key gives a 64-byte signature, which
  // is 128 hex digits.
  for (const std::string& line : Lines(igc.substr(g + 2), "\r\n")) hex += line.substr(1);
  QCOMPARE(hex.size(), std::size_t(128));
  std::string signature;  // least significant byte first in the file
  // Reads the hex two digits at a time from the end, turning the file's
  // least-significant-byte-first order into the order openssl expects. The loop stops at i = 0,
  // since 0 is not at least 2.
  for (std::size_t i = hex.size(); i >= 2; i -= 2)
    signature += char(std::stoi(hex.substr(i - 2, 2), nullptr, 16));
  sky::WriteFileAtomic(dir + "signed.txt", igc.substr(0, g + 2));
  sky::WriteFileAtomic(dir + "sig.bin", signature);
  // openssl hashes the signed text with SHA-1, then checks the signature against that digest with
  // PKCS#1 padding and the public key. Exit code 0 means the signature verified.
  QCOMPARE(RunTool({"openssl", "dgst", "-sha1", "-binary", "-out", dir + "digest.bin",
                    dir + "signed.txt"},
                   dir + "dgst.log"),
           0);
  QCOMPARE(
      RunTool({"openssl", "pkeyutl", "-verify", "-pubin", "-inkey", dir + "pub.pem", "-pkeyopt",
               "rsa_padding_mode:pkcs1", "-in", dir + "digest.bin", "-sigfile", dir + "sig.bin"},
              dir + "verify.log"),
      0);

  // The key file gone: an error, no file, the passphrase shown nowhere.
  std::filesystem::remove(dir + "key.pem");
  // The flag is reset, so if it is still false after the failed save, that save was not counted as
  // saved.
  w.State().Saved(DataKind::Flight) = false;
  box.Dialogs().Clear();
  box.Dialogs().QueueDialog(pressSave);
  const std::string second = dir + "second.igc";
  Save(box, second, 2);
  QVERIFY(!sky::FileExists(second));
  const auto errors = box.Dialogs().Texts(DialogRecord::Kind::Error);
  QCOMPARE(errors.size(), std::size_t(1));
  // The passphrase appears neither in the error dialog nor in the log.
  QVERIFY(!Contains(errors.front(), pass));
  QVERIFY(!Contains(box.LogText(), pass));
  QVERIFY(Contains(box.LogText(), "Not saved: "));
  QVERIFY(!Contains(box.LogText(), "Saved."));
  QVERIFY(!w.State().Saved(DataKind::Flight));
}

// A glider type the instrument holds in Latin-1, left as the dialog shows
// it, goes into the IGC header byte for byte; a glider ID the user typed goes
// as UTF-8.
void FlightsTabTest::igcKeepsUntouchedInstrumentTexts() {
  WindowSandbox box;
  // Only the glider texts (configuration bytes 242 to 253) are read here.
  std::string config(510, '\xFF');
  config.replace(242, 12,
                 "ALP\xC9GA"
                 "ABC123");
  const std::string configPath = WriteFile(box, "config.bin", config);
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights({"--config", configPath}));
  box.CreateWindow();
  Download(box, Named(sim.Flights(), "normal"));

  const std::string target = box.Root() + "/flight.igc";
  QString type;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    type = d.findChild<QLineEdit*>("edgtyp")->text();
    QLineEdit* gid = d.findChild<QLineEdit*>("edgid");
    gid->clear();
    // Types ÉTÉ as UTF-8 text, replacing the ID that came from the instrument.
    QTest::keyClicks(gid, QString::fromUtf8("\xC3\x89T\xC3\x89"));
    Button(d, "pnSave")->click();
    return d.result();
  });
  Save(box, target, 2);
  // The dialog shows the Latin-1 byte as É. The header still carries the single byte C9 because
  // the field was left unedited, while the typed ID is written as its UTF-8 bytes.
  QCOMPARE(type, QString::fromUtf8("ALP\xC3\x89GA"));
  QVERIFY2(sky::FileExists(target), box.LogText().c_str());
  const auto lines = Lines(sky::ReadWholeFile(target), "\r\n");
  QCOMPARE(Count(lines, "HFGTYGLIDERTYPE:ALP\xC9GA"), 1);
  QCOMPARE(Count(lines, "HFGIDGLIDERID:\xC3\x89T\xC3\x89"), 1);
}

void FlightsTabTest::kmzAndCsvExports() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator(DemoFlights());
  sky::app::TSMain& w = box.CreateWindow();
  Download(box, Named(sim.Flights(), "normal"));
  // n is the number of track points, used below to size the CSV.
  const std::size_t n = w.State().TrackPoints.size();
  QVERIFY(n > 2);

  const std::string kmz = box.Root() + "/flight.kmz";
  // Filter 3 is the KMZ export.
  Save(box, kmz, 3);
  QVERIFY2(Contains(box.LogText(), "Saved."), box.LogText().c_str());
  int error = 0;
  // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive when opening it.
  zip_t* za = zip_open(kmz.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  QVERIFY(za != nullptr);
  QCOMPARE(zip_get_num_entries(za, 0), zip_int64_t(1));
  QCOMPARE(std::string(zip_get_name(za, 0, 0)), std::string("flight.kml"));
  zip_stat_t st;
  QCOMPARE(zip_stat_index(za, 0, 0, &st), 0);
  // The KML is read whole into a buffer of the size zip_stat reports; a short read fails the
  // comparison.
  std::string kml(st.size, '\0');
  zip_file_t* zf = zip_fopen_index(za, 0, 0);
  QVERIFY(zf != nullptr);
  QCOMPARE(zip_fread(zf, kml.data(), st.size), zip_int64_t(st.size));
  zip_fclose(zf);
  zip_close(za);
  // The summary carries the tab's label texts.
  QVERIFY(Contains(kml, Tab(w).LabelText("lbmaxbaro")));
  QVERIFY(Contains(kml, Tab(w).LabelText("lbduration")));

  // The flag is reset so that the CSV save setting it again is visible.
  w.State().Saved(DataKind::Flight) = false;
  const std::string csv = box.Root() + "/flight.csv";
  Save(box, csv, 4);
  QVERIFY(w.State().Saved(DataKind::Flight));
  const auto lines = Lines(sky::ReadWholeFile(csv), "\n");
  // The CSV header is separated by semicolons.
  QCOMPARE(lines.front(),
           std::string("Sats;UTC;Lat;Lon;AltBaro;AltGPS;Vario;GndSpeed;AirSpeed;Trak"));
  QCOMPARE(lines.size(), n);  // header + points 0 to n-2
}

void FlightsTabTest::labelsOfSmallFlights() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  // Three points: one of 1 km/h air speed, a sink of 1.5 m/s, 25 hours long.
  Load(box, WriteFile(box, "small.kxf",
                      Image({{0, 100, 90, 0.5, 1, 10, 7},
                             {45000, 120, 95, -1.5, 0, 20, 11},
                             {90000, 90, 80, 0.0, 0, 30, 9}})));
  auto labels = Labels(w);
  QCOMPARE(labels["lbminvario"], std::string("Min vario: -01.50"));
  QCOMPARE(labels["lbmaxvario"], std::string("Max vario: 00.50"));
  QCOMPARE(labels["lbavgairspeed"], std::string("AVG Air speed: .50"));
  QCOMPARE(labels["lbavggndspeed"], std::string("AVG Gnd speed: 30.00"));
  QCOMPARE(labels["lbduration"], std::string("Duration: 25:00:00"));
  // The records lie 45000 seconds apart.
  QCOMPARE(labels["lbinterval"], std::string("Interval: 45000.00"));
  QCOMPARE(labels["lbpoints"], std::string("Points: 2"));
  QCOMPARE(labels["lbmaxbaro"], std::string("Max baro: 120"));
  QCOMPARE(labels["lbmingps"], std::string("Min GPS: 80"));
  QCOMPARE(labels["lbmaxspeed"], std::string("Max speed: 30"));
  QCOMPARE(labels["lbmaxias"], std::string("Max IAS: 1"));
  QCOMPARE(labels["lbmaxsats"], std::string("Max sats: 11"));
  QCOMPARE(labels["lbminsats"], std::string("Min sats: 7"));
  // GPS second 0 shows as the GPS epoch; the stop, 90000 seconds later, is 25 hours on.
  QCOMPARE(labels["lbstart"], std::string("Start: 1980-01-06 00:00:00"));
  QCOMPARE(labels["lbstop"], std::string("Stop: 1980-01-07 01:00:00"));
  QCOMPARE(labels["lbgtype"], std::string("Glider typ: TYPE  "));
  QCOMPARE(labels["lbpilot"], std::string("Pilot: ME    "));
  QCOMPARE(HeardLabels(w), labels);  // every value is heard as shown
  // FlightDuration is the span in seconds, 90000 - 0.
  QCOMPARE(w.State().FlightDuration, 90000.0f);
}

void FlightsTabTest::emptyFlightIsShownEmptyAndRefused() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  const std::string image = Image({{1000, 500, 510, 1.0, 30, 40}});  // one point
  Load(box, WriteFile(box, "one.kxf", image));
  // With fewer than two points, the statistics are empty: each value label ends after its colon,
  // while the model from the trailer still shows.
  QVERIFY(Tab(w).Stats().Empty);
  QCOMPARE(Tab(w).LabelText("lbmaxbaro"), std::string("Max baro: "));
  QCOMPARE(Tab(w).LabelText("lbavgairspeed"), std::string("AVG Air speed: "));
  QCOMPARE(Tab(w).LabelText("lbinterval"), std::string("Interval: "));
  QCOMPARE(Tab(w).LabelText("lbduration"), std::string("Duration: "));
  QCOMPARE(Tab(w).LabelText("lbmodel"), std::string("Model: VYR KT       "));
  QVERIFY(Contains(box.LogText(), "fewer than two points"));

  w.State().FromInstrument = true;  // as if downloaded: the IGC export refuses too
  // Filters 2, 3 and 4 are the IGC, KMZ and CSV exports. Each must refuse with the same error,
  // write nothing and leave the saved flag set.
  for (int filter : {2, 3, 4}) {
    box.Dialogs().Clear();
    const std::string target = box.Root() + "/out" + std::to_string(filter);
    Save(box, target, filter);
    QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error),
             std::vector<std::string>{"The flight has no points to export."});
    QVERIFY(!sky::FileExists(target));
    QVERIFY(!Contains(box.LogText(), "Saved."));
    QVERIFY(w.State().Saved(DataKind::Flight));
  }
  // The own file keeps the bytes as they are.
  box.Dialogs().Clear();
  // Filter 1 still writes the one-record image unchanged.
  Save(box, box.Root() + "/copy.kxf", 1);
  QCOMPARE(sky::ReadWholeFile(box.Root() + "/copy.kxf"), image);
}

void FlightsTabTest::exportFailureIsReported() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  Load(box, WriteFile(box, "f.kxf",
                      Image({{1000, 500, 510, 1.0, 30, 40}, {1010, 520, 530, 2.0, 32, 42}})));
  // The flag is cleared, so each failed save must leave it false.
  w.State().Saved(DataKind::Flight) = false;
  // Filter 2 is left out, because a flight from a file is refused for IGC before any write, as
  // igcRefusedForFlightFromFile shows.
  for (int filter : {1, 3, 4}) {
    box.Dialogs().Clear();
    // A path inside folders that do not exist makes each save fail.
    Save(box, box.Root() + "/missing/folder/f", filter);
    QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error).size(), std::size_t(1));
    QVERIFY(Contains(box.LogText(), "Not saved: "));
    QVERIFY(!Contains(box.LogText(), "Saved."));
    QVERIFY(!w.State().Saved(DataKind::Flight));
  }
  // A file that is not there: logged, nothing changed.
  box.Dialogs().QueueYesNo(true);  // discard the unsaved flight
  box.Dialogs().QueueFile(box.Root() + "/nothing.kxf");
  Button(w, "pnflload")->click();
  QVERIFY(Contains(box.LogText(), "File not found."));
  // The two points loaded earlier are still shown.
  QCOMPARE(w.State().TrackPoints.size(), std::size_t(2));
}

SKYBENCH_WINDOW_TEST_MAIN(FlightsTabTest)
#include "test_flights_tab.moc"
