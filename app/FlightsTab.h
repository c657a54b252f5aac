#pragma once
// The Flights tab of the main window: downloads one flight from the
// instrument's flight memory, loads and saves the own flight file (.kxf),
// exports the flight (signed IGC, KMZ logbook, CSV) and shows its statistics.
//
// The flight shown (FlightImage, TrackPoints and the labels) is replaced only
// by a flight that was downloaded or loaded completely: a cancelled or failed
// download leaves it as it was.
#include <memory>
#include <string>

#include "app/TabPage.h"
#include "data/FlightMemory.h"

class QLabel;

namespace Ui {
class FlightsTab;
}

namespace sky::app {

class TSFList;
class TSIgc;

class FlightsTab : public TabPage {
  Q_OBJECT

 public:
  explicit FlightsTab(TabContext& context, QWidget* parent = nullptr);
  ~FlightsTab() override;

  // Button handlers.
  void pnflloadClick();
  void pnflsaveClick();
  void pnfldownloadClick();

  // Reads the instrument's flight list into the flight list dialog, newest
  // first. True when the list was read.
  bool DownloadFlightList();
  // Downloads the flight chosen in the flight list dialog, appends the
  // trailer and shows it. True when the flight was downloaded and is shown.
  bool DownloadFlight();
  // Reads the glider type and ID from the instrument's configuration; both
  // empty when the transfer fails.
  void DownloadIgcInfo(std::string& gliderType, std::string& gliderId);

  void SetControlsEnabled(bool enabled) override;

  TSFList& FlightList() { return *flightList_; }
  TSIgc& IgcDialog() { return *igcDialog_; }
  // The statistics of the flight shown (Empty when fewer than two points).
  const FlightStats& Stats() const { return stats_; }
  // A label's text by its name ("lbmaxbaro", ...); empty for an unknown name.
  std::string LabelText(const std::string& name) const;

 private:
  // Decodes `image`, swaps it in as the current flight and shows it.
  // Returns the number of records that failed to decode.
  int ShowFlight(std::string image);
  void SetLabels();
  // Exports refuse a flight without statistics; true when refused.
  bool RefuseEmptyFlight();

  std::unique_ptr<Ui::FlightsTab> ui_;
  std::unique_ptr<TSFList> flightList_;
  std::unique_ptr<TSIgc> igcDialog_;
  FlightStats stats_;
};

// A span of seconds as "hh:nn:ss"; hours go beyond 24 ("25:00:00"), a
// negative span gets a leading "-".
std::string FlightSpanText(std::int64_t seconds);

}  // namespace sky::app
