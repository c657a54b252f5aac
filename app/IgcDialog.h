#pragma once
// The IGC header dialog: before a signed IGC file is written the user checks
// the pilot name, glider type and glider ID; Save writes the file, Cancel
// writes nothing.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "data/DateTime.h"
#include "data/GpsPoint.h"
#include "formats/IgcSigner.h"

namespace Ui {
class SIgc;
}

namespace sky {
class IniFile;
}

namespace sky::app {

class DialogService;

// The signing key named in the settings: "IgcKeyFile" empty or missing means
// the built-in key; "IgcKeyPassphrase" defaults to the built-in key's. Throws
// FileError (never showing the passphrase) when the key file cannot be used.
IgcSigningKey IgcSigningKeyFromSettings(const IniFile& settings);

class TSIgc : public QDialog {
  Q_OBJECT

 public:
  // Where the key comes from when a file is written.
  using KeySource = std::function<IgcSigningKey()>;

  explicit TSIgc(QWidget* parent = nullptr);
  ~TSIgc() override;

  // Fills edpilot, edgtyp and edgid, keeps the rest for the writer, and shows
  // the dialog modally through the dialog service. `points` must outlive the
  // call. Returns the dialog's result code.
  int ShowIgcDialog(DialogService& dialogs, const std::string& fileName, const std::string& pilot,
                    const std::string& gliderType, const std::string& gliderId,
                    const std::string& model, const std::string& serialNumber,
                    const std::string& firmwareVersion, const TrackPointList& points,
                    KeySource key);

  // After the dialog closed: the file was written; or why writing failed
  // (empty when it did not fail, e.g. after Cancel).
  bool Written() const { return written_; }
  const std::string& Failure() const { return failure_; }

  // The clock of the second L record (tests freeze it).
  std::function<DateTime()> Now = [] { return DateTime::NowLocal(); };

  void FormShow();
  void pnCancelClick();
  // Writes the signed file from the edits as they stand, then closes. A
  // failure is kept in Failure() for the caller to report.
  void pnSaveClick();

 private:
  std::unique_ptr<Ui::SIgc> ui_;
  std::string fileName_, model_, serialNumber_, firmwareVersion_;
  const TrackPointList* points_ = nullptr;
  KeySource key_;
  bool written_ = false;
  std::string failure_;
  QString gidBefore_;
};

}  // namespace sky::app
