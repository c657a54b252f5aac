/*
 * Runs the Flights tab: it downloads the instrument's flight list and one chosen flight, loads and
 * saves flight files, exports the flight as signed IGC, KMZ or CSV, and fills the statistic
 * labels. Every path that brings in a new flight ends in ShowFlight. ShowFlight decodes the image
 * first and only then moves the bytes, track points and statistics into SharedState and stats_, so
 * the flight shown stays until a new one is complete. DownloadFlight takes its flight from the
 * entry selected in the list dialog, so DownloadFlightList has to fill that dialog first. The KMZ
 * export reads the label texts, so it depends on SetLabels having run for the flight held.
 */
#include "app/FlightsTab.h"

#include <QLabel>
#include <QPushButton>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/DialogService.h"
#include "app/FlightListDialog.h"
#include "app/IgcDialog.h"
#include "app/SharedState.h"
#include "app/ShownText.h"
#include "app/WindowServices.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/NumberFormat.h"
#include "formats/CsvFlight.h"
#include "formats/KmzLogbook.h"
#include "protocol/Commands.h"
#include "protocol/DeviceLink.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "ui_FlightsTab.h"

namespace sky::app {

namespace {

// The flight memory holds 256 blocks of 4096 bytes: no flight file is larger
// than all of it plus the trailer.
constexpr std::uintmax_t kMaxFlightFileSize = 256u * kFlightBlockSize + kFlightTrailerSize;

// Where the glider type (6 bytes) and glider ID (6 bytes) lie in the
// configuration image (memory type 0, page 0).
constexpr std::uint16_t kGliderTextOffset = 242;
constexpr std::uint16_t kGliderTextLength = 12;

// Shared by RefuseEmptyFlight and by a KMZ export that SaveKmzFlight refuses.
const char* const kNoPointsMessage = "The flight has no points to export.";

// Trailer texts as stored may end in NUL characters (a short image): they
// are not shown.
std::string Shown(const std::string& text) {
  // Removes every NUL, not only trailing ones: a NUL between two letters is dropped too.
  std::string out;
  for (char c : text)
    if (c != '\0') out += c;
  return out;
}

// Glider type (characters 1 to 6) and glider ID (7 to 12) from a memory read
// reply whose field 1 holds the 12 configuration bytes as hex.
void GliderTexts(const std::string& reply, std::string& gliderType, std::string& gliderId) {
  const NMEADataArray fields = SplitSentence(reply);
  // A reply with fewer than two fields gives an empty text, and so both results are empty.
  const std::string text = fields.size() > 1 ? HexToString(fields[1]) : std::string();
  // The type takes up to 6 characters and the ID the next 6: a decoded text of 8 characters gives
  // a 6-character type and a 2-character ID, while one of 4 characters gives a 4-character type
  // and an empty ID.
  gliderType = text.substr(0, std::min<std::size_t>(6, text.size()));
  gliderId = text.size() > 6 ? text.substr(6, 6) : std::string();
}

}  // namespace

std::string FlightSpanText(std::int64_t seconds) {
  std::string sign;
  if (seconds < 0) {
    sign = "-";
    seconds = -seconds;
  }
  // Worked example: 90061 seconds gives 25 hours (90061 / 3600), 1 minute (1501 % 60) and 1
  // second, shown as "25:01:01"; -61 seconds becomes "-00:01:01".
  return sign + PadNumber(seconds / 3600, 2) + ":" + PadNumber(seconds / 60 % 60, 2) + ":" +
         PadNumber(seconds % 60, 2);
}

FlightsTab::FlightsTab(TabContext& context, QWidget* parent)
    : TabPage(context, parent), ui_(std::make_unique<Ui::FlightsTab>()) {
  ui_->setupUi(this);
  // Both dialogs are made once and kept, so the flight list keeps its lines between downloads
  // until DownloadFlightList replaces them.
  flightList_ = std::make_unique<TSFList>(Dialogs(), this);
  igcDialog_ = std::make_unique<TSIgc>(this);
  Bind(ui_->pnflload, &FlightsTab::pnflloadClick);
  Bind(ui_->pnflsave, &FlightsTab::pnflsaveClick);
  Bind(ui_->pnfldownload, &FlightsTab::pnfldownloadClick);
}

FlightsTab::~FlightsTab() = default;

// Each transfer calls this with false at its start, so the buttons cannot start another action
// while the transfer runs.
void FlightsTab::SetControlsEnabled(bool enabled) {
  ui_->pnflload->setEnabled(enabled);
  ui_->pnflsave->setEnabled(enabled);
  ui_->pnfldownload->setEnabled(enabled);
}

std::string FlightsTab::LabelText(const std::string& name) const {
  // Finds the child label by object name; the KMZ export uses this to read the shown texts,
  // prefixes included.
  const auto* label = findChild<QLabel*>(ShownText(name));
  return label == nullptr ? std::string() : TextBytes(label->text());
}

// ---- Showing a flight -------------------------------------------------------

int FlightsTab::ShowFlight(std::string image) {
  // The image is decoded into locals first; SharedState and stats_ change only after decoding has
  // returned.
  MemoryStream stream(std::move(image));
  TrackPointList points;
  int errors = 0;
  FlightStats stats = DecodeFlightImage(stream, points, errors);
  // Rewinding leaves the stored stream positioned at its first byte for later readers and for
  // saving.
  stream.Rewind();

  // The start, duration and point count are also copied into SharedState, where the KMZ export
  // reads FlightDuration and FlightPointCount.
  SharedState& s = State();
  s.FlightImage = std::move(stream);
  s.TrackPoints = std::move(points);
  stats_ = std::move(stats);
  s.FlightStart = stats_.Start;
  s.FlightDuration = stats_.Duration;
  s.FlightPointCount = stats_.PointCount;
  SetLabels();
  if (stats_.Empty) Window().Log("The flight has fewer than two points: no statistics to show.");
  // The error count is returned, not logged here, so each caller can add it to its own message.
  return errors;
}

void FlightsTab::SetLabels() {
  const FlightStats& st = stats_;
  const bool none = st.Empty;  // fewer than two points: statistics stay empty
  auto set = [](QLabel* label, const char* prefix, const std::string& value) {
    label->setText(ShownText(prefix + value));
  };
  // While none is set, every numeric and time label shows only its prefix, but the pilot, glider,
  // model, version and serial texts from the trailer are still shown.
  auto number = [none](long long v) { return none ? std::string() : std::to_string(v); };
  auto vario = [none](float v) { return none ? std::string() : FormatPattern("00.00", v); };
  auto time = [none](const DateTime& t) {
    return none ? std::string() : t.Format("yyyy-mm-dd hh:nn:ss");
  };
  // The sums cover every point, the divisor is the point count (points less one).
  auto average = [&](float sum) {
    // Worked example: an AirSpeedSum of 1250 over 100 points shows "12.50".
    return none ? std::string() : FormatPattern("#.00", double(sum) / st.PointCount);
  };

  set(ui_->lbmaxbaro, "Max baro: ", number(st.MaxBaro));
  set(ui_->lbminbaro, "Min baro: ", number(st.MinBaro));
  set(ui_->lbmaxgps, "Max GPS: ", number(st.MaxGps));
  set(ui_->lbmingps, "Min GPS: ", number(st.MinGps));
  set(ui_->lbmaxspeed, "Max speed: ", number(st.MaxGndSpeed));
  set(ui_->lbmaxvario, "Max vario: ", vario(st.MaxVario));
  set(ui_->lbminvario, "Min vario: ", vario(st.MinVario));
  set(ui_->lbmaxias, "Max IAS: ", number(st.MaxAirSpeed));
  set(ui_->lbmaxsats, "Max sats: ", number(st.MaxSats));
  set(ui_->lbminsats, "Min sats: ", number(st.MinSats));
  set(ui_->lbpilot, "Pilot: ", Shown(st.Pilot));
  set(ui_->lbgtype, "Glider typ: ", Shown(st.GliderType));
  set(ui_->lbgid, "Glyder ID: ", Shown(st.GliderId));
  set(ui_->lbstart, "Start: ", time(st.Start));
  set(ui_->lbstop, "Stop: ", time(st.End));
  set(ui_->lbpoints, "Points: ", number(st.PointCount));
  // The whole span: a flight of more than a day shows its hours beyond 24.
  set(ui_->lbduration, "Duration: ", none ? std::string() : FlightSpanText(st.End - st.Start));
  set(ui_->lbavgairspeed, "AVG Air speed: ", average(st.AirSpeedSum));
  set(ui_->lbavggndspeed, "AVG Gnd speed: ", average(st.GndSpeedSum));
  set(ui_->lbinterval,
      "Interval: ", none ? std::string() : FormatFixed(double(st.Duration) / st.PointCount, 2));
  set(ui_->lbmodel, "Model: ", Shown(st.Model));
  set(ui_->lbver, "Version: ", Shown(st.FirmwareVersion));
  set(ui_->lbsn, "Serial number: ", Shown(st.SerialNumber));
}

// ---- Download -------------------------------------------------------------

void FlightsTab::pnfldownloadClick() {
  // Asking first keeps an unsaved flight from being replaced without the user's consent.
  if (!Window().CheckDiscardChanges("flight")) return;
  // The dialog is shown only with a list read during this click, so its entries match the
  // instrument's memory.
  if (!DownloadFlightList()) return;
  flightList_->ShowModal(Dialogs());
  // DownloadChosen must be exactly 1 and a flight must be selected; any other outcome of the
  // dialog leaves the flight shown as it was.
  if (flightList_->DownloadChosen != 1 || !flightList_->SelectedFlight) return;
  // Only a flight that arrived whole replaces the one shown and is unsaved.
  if (DownloadFlight()) {
    // FromInstrument unlocks the signed IGC export, which pnflsaveClick refuses for a flight
    // loaded from a file.
    State().Saved(DataKind::Flight) = false;
    State().FromInstrument = true;
  }
}

bool FlightsTab::DownloadFlightList() {
  // result becomes true only at the last step of the transfer; a failed connection, a failed reply
  // or a thrown ConversionError leaves it false.
  bool result = false;
  TransferScope t = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("Flights list downloading...");
  // 'R' is set before every read transfer in this tab; the help upload uses 'W'.
  Link().TransferDirection = 'R';
  t.Run([&] {
    if (!t.Connect()) return;
    MemoryStream list;
    int count = 0;
    const int r = GetFlightList(Link().Port(), count, list, Link().EventPump());
    // The port is flushed whatever the result, and before the result is judged.
    Link().Port().Flush();
    if (!t.Succeeded(r)) return;
    // The count of the reply is not used: the entries are read until the
    // reply is used up. The whole list is checked before the dialog's lines
    // are replaced.
    if (list.Size() % kFlightListEntrySize != 0)
      throw ConversionError("The flight list from the instrument is cut short.");
    std::vector<std::pair<std::string, TFlightListItem>> lines;
    list.Rewind();
    // Entries are read until the position reaches the size; the size check above makes the reply a
    // whole number of entries.
    while (list.Position() < list.Size()) {
      const FlightListEntry e = ReadFlightListEntry(list);
      // One entry whose offsets fall outside a block rejects the whole list, and the dialog keeps
      // its previous lines.
      if (!e.OffsetsInBlock())
        throw ConversionError("The flight list from the instrument is not valid.");
      // Both times are offsets from FlightListEpoch, and their difference goes to FlightSpanText
      // as seconds: a StartTime of 1000 and an EndTime of 4600 give "01:00:00".
      const DateTime start = State().FlightListEpoch + e.StartTime;
      const DateTime end = State().FlightListEpoch + e.EndTime;
      lines.emplace_back("Start UTC: " + start.Format("dd/mm/yyyy") +
                             " - duration: " + FlightSpanText(end - start),
                         e.Item());
    }
    flightList_->ClearFlights();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)  // newest first
      flightList_->AddFlight(it->first, it->second);
    Window().Log("Flights list download finished.");
    result = true;
  });
  return result;
}

bool FlightsTab::DownloadFlight() {
  // Without a selected entry, nothing is transferred.
  if (!flightList_->SelectedFlight) return false;
  // The entry is copied so the transfer works from the entry as it was chosen.
  const TFlightListItem item = *flightList_->SelectedFlight;
  bool ok = false;
  Window().ClearLog();
  Window().Log("Flight downloading...");
  TransferScope t = BeginTransfer();
  SetControlsEnabled(false);
  Link().TransferDirection = 'R';
  t.Run([&] {
    if (!t.Connect()) return;
    SerialPort& port = Link().Port();
    // The identity once more, with the pilot text for the trailer.
    std::string model, firmware, serial, pilot;
    bool found = false;
    // A failed or unsupported identity does not stop the download: Link keeps the model, firmware
    // and serial it had, and those go into the trailer; pilot is passed on as GetVersionId left
    // it.
    if (GetVersionId(port, model, firmware, serial, pilot, found) == kResultOk &&
        DeviceLink::IsSupportedModel(model)) {
      Link().ModelId = model;
      Link().FirmwareVersion = firmware;
      Link().SerialNumber = serial;
    }
    // The flight goes to a stream of its own: the flight shown stays until
    // this one has arrived whole.
    MemoryStream flight;
    std::string reply;
    // Reads from StartBlock at StartOffset up to EndBlock at EndOffset into the fresh stream.
    int r = ReadFlightBlocks(port, flight, item.StartBlock, item.StartOffset, item.EndBlock,
                             item.EndOffset, Link().EventPump());
    // The configuration is read only after the blocks have arrived, so r holds the first failure.
    if (r == kResultOk)
      r = ReadMemory(port, 0, 0, kGliderTextOffset, kGliderTextLength, reply, Link().EventPump());
    port.Flush();
    if (!t.Succeeded(r)) return;
    // More bytes than the entry implies (the length of a read inside a block
    // taken as a byte count): the flight's own bytes come first and are kept.
    const std::size_t received = flight.Size();
    // A false result ends the download with a ConversionError that gives both counts, and nothing
    // new is shown.
    if (!KeepFlightBytes(flight, item))
      throw ConversionError("The instrument sent " + std::to_string(received) +
                            " bytes of the flight instead of " +
                            std::to_string(FlightByteCount(item)) + ".");
    std::string gliderType, gliderId;
    GliderTexts(reply, gliderType, gliderId);
    // The trailer has to follow the flight's last byte, wherever the cut left the stream position.
    flight.Seek(flight.Size());
    flight.Write(MakeFlightTrailer(gliderType, gliderId, Link().ModelId, Link().FirmwareVersion,
                                   Link().SerialNumber, pilot));
    // ShowFlight gets the bytes with the trailer, so the labels show the pilot, glider and
    // identity texts.
    const int errors = ShowFlight(flight.Bytes());
    if (errors == 0)
      Window().Log("Flight download finished.");
    else
      Window().Log("Flight download finished. with " + std::to_string(errors) + " errors.");
    // A flight with decode errors still counts as downloaded and is shown; only the log reports
    // the count.
    ok = true;
  });
  return ok;
}

void FlightsTab::DownloadIgcInfo(std::string& gliderType, std::string& gliderId) {
  // Clearing first means a failed or cancelled transfer returns two empty texts, and the IGC
  // dialog receives those.
  gliderType.clear();
  gliderId.clear();
  TransferScope t = BeginTransfer();
  SetControlsEnabled(false);
  Window().ClearLog();
  Window().Log("IGC info downloading...");
  Link().TransferDirection = 'R';
  t.Run([&] {
    if (!t.Connect()) return;
    std::string reply;
    // Uses the same memory type, page, offset and length as DownloadFlight.
    const int r = ReadMemory(Link().Port(), 0, 0, kGliderTextOffset, kGliderTextLength, reply,
                             Link().EventPump());
    Link().Port().Flush();
    if (!t.Succeeded(r)) return;
    GliderTexts(reply, gliderType, gliderId);
    Window().Log("IGC informations download finished.");
  });
}

// ---- Files ------------------------------------------------------------------

void FlightsTab::pnflloadClick() {
  // The question comes before the file choice, so declining leaves everything untouched.
  if (!Window().CheckDiscardChanges("flight")) return;
  FileDialogRequest request;
  request.Title = "Open kestrix flight file";
  request.Folder = State().Folders.FlightsDir;
  request.Filters = {{"Kestrix flight file", "*.kxf"}};
  request.DefaultSuffix = ".kxf";
  request.OverwritePrompt = false;
  if (!ChooseFileToLoad(request, "Loading flight file: ")) return;
  const std::string& path = request.FileName;

  std::string bytes;
  try {
    std::error_code ec;
    // The size is checked before reading, so an oversized file is refused without being read into
    // memory; if file_size fails, ec is set and the check after reading takes over.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFlightFileSize)
      throw FileError("The file " + path + " is too large to be a flight file.");
    bytes = ReadWholeFile(path);
    if (bytes.size() > kMaxFlightFileSize)
      throw FileError("The file " + path + " is too large to be a flight file.");
  } catch (const std::exception& e) {
    // Any std::exception here, from the size checks or from ReadWholeFile, shows an error and
    // keeps the flight shown.
    Dialogs().Error(e.what());
    Window().Log(std::string("Error: ") + e.what());
    return;
  }
  const int errors = ShowFlight(std::move(bytes));
  // A loaded flight cannot be exported as signed IGC, because that export requires FromInstrument.
  State().FromInstrument = false;
  if (errors == 0)
    Window().Log("Loaded from Kestrix format.");
  else
    Window().Log("Loaded from Kestrix format with " + std::to_string(errors) + " errors.");
}

bool FlightsTab::RefuseEmptyFlight() {
  // Empty means fewer than two points, the same flag that blanks the statistic labels.
  if (!stats_.Empty) return false;
  ReportNotSaved(kNoPointsMessage);
  return true;
}

void FlightsTab::pnflsaveClick() {
  // An empty image means no flight has been loaded or downloaded yet.
  if (State().FlightImage.Size() == 0) {
    Dialogs().Warn("There is no flight to save.");
    return;
  }
  FileDialogRequest request;
  request.Title = "Save flight file as";
  request.Folder = State().Folders.FlightsDir;
  request.FileName = Window().DefaultFileName("FL");
  request.Filters = {{"Kestrix flight file", "*.kxf"},
                     {"FAI signed igc file", "*.igc"},
                     {"Google earth kmz file", "*.kmz"},
                     {"Comma separated values", "*.csv"}};
  // FilterIndex is 1-based, and after the dialog it names the chosen filter in the order listed: 1
  // kxf, 2 igc, 3 kmz, 4 csv.
  request.FilterIndex = 1;
  request.DefaultSuffix = ".kxf";
  request.OverwritePrompt = true;
  if (!Dialogs().SaveFile(request)) return;
  const std::string path = request.FileName;
  Window().ClearLog();
  Window().Log("Saving flight file: " + path + "...");

  SharedState& s = State();
  try {
    switch (request.FilterIndex) {
      case 1:
        // The raw image is written with its trailer; unlike the exports, this case also saves a
        // flight with fewer than two points.
        SaveFlightFile(path, s.FlightImage.Bytes());
        break;
      case 2: {
        if (!s.FromInstrument) {
          Dialogs().Error(
              "In order to save an IGC signed file, the flight must be downloaded directly from "
              "the instrument.");
          Window().Log("IGC file not saved.");
          return;
        }
        if (RefuseEmptyFlight()) return;
        std::string gliderType, gliderId;
        // The glider texts are read from the instrument again; a failed read passes empty texts to
        // the dialog.
        DownloadIgcInfo(gliderType, gliderId);
        // The signing key is passed as a callback, so it is read from the settings only when the
        // dialog calls it.
        igcDialog_->ShowIgcDialog(Dialogs(), path, "", gliderType, gliderId, Link().ModelId,
                                  Link().SerialNumber, Link().FirmwareVersion, s.TrackPoints,
                                  [this] { return IgcSigningKeyFromSettings(Settings()); });
        // If the dialog did not write the file, this ends with either a failure report or a plain
        // log, and the flight stays unsaved.
        if (!igcDialog_->Written()) {
          if (!igcDialog_->Failure().empty())
            ReportNotSaved(igcDialog_->Failure());
          else
            Window().Log("IGC file not saved.");
          return;
        }
        break;
      }
      case 3: {
        if (RefuseEmptyFlight()) return;
        KmzTexts texts;
        // The texts go into KmzTexts by position in this order, and each text includes its label
        // prefix, such as "Max baro: ".
        const char* const labels[kKmzTextCount] = {
            "lbmodel",       "lbver",      "lbstart",       "lbstop",     "lbduration",
            "lbmaxbaro",     "lbminbaro",  "lbmaxgps",      "lbmingps",   "lbmaxias",
            "lbavgairspeed", "lbmaxspeed", "lbavggndspeed", "lbmaxvario", "lbminvario"};
        for (std::size_t i = 0; i < kKmzTextCount; ++i) texts[i] = LabelText(labels[i]);
        // A false result from SaveKmzFlight is reported as a flight without points.
        if (!SaveKmzFlight(path, texts, s.FlightDuration, s.FlightPointCount, s.TrackPoints)) {
          ReportNotSaved(kNoPointsMessage);
          return;
        }
        break;
      }
      case 4:
        if (RefuseEmptyFlight()) return;
        SaveCsvFlight(path, s.TrackPoints);
        break;
      default:
        // A filter index outside 1 to 4 saves nothing.
        ReportNotSaved("Unknown file type.");
        return;
    }
  } catch (const std::exception& e) {
    ReportNotSaved(e.what());
    return;
  }
  // Reached only through a case that breaks out of the switch; every refusal and every caught
  // exception returns before the flight is marked saved.
  s.Saved(DataKind::Flight) = true;
  Window().Log("Saved.");
}

}  // namespace sky::app
