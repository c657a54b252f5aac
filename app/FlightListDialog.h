#pragma once
// The flight list dialog: the user picks the flight to download from the
// list that the Flights tab filled. One line per flight, newest first, each
// line carrying where its flight lies in the instrument's flight memory.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>

#include "data/GpsPoint.h"
#include "data/Prompter.h"

class QListWidget;

namespace Ui {
class SFList;
}

namespace sky::app {

class DialogService;

class TSFList : public QDialog {
  Q_OBJECT

 public:
  // `prompter` shows the dialog's warning.
  explicit TSFList(Prompter& prompter, QWidget* parent = nullptr);
  ~TSFList() override;

  // The lines of LBFlights.
  void ClearFlights();
  void AddFlight(const std::string& text, const TFlightListItem& item);
  int FlightCount() const;
  std::string FlightText(int row) const;
  QListWidget* LBFlights() const;

  // The flight chosen; none after Cancel.
  std::optional<TFlightListItem> SelectedFlight;
  // 1 when the dialog was left with Download, else 0.
  int DownloadChosen = 0;

  // FormShow, then the dialog shown modally through the dialog service.
  int ShowModal(DialogService& dialogs);

  // Prepares the selection: Download disabled for an empty list, else line 0
  // selected and taken as the chosen flight.
  void FormShow();
  void LBFlightsClick();
  void LBFlightsDblClick();
  void pnCancelClick();
  void pnDownloadClick();

  // Escape and the window's close act as Cancel.
  void reject() override;

 private:
  std::unique_ptr<Ui::SFList> ui_;
  Prompter& prompter_;
};

}  // namespace sky::app
