#include "app/IgcDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <exception>

#include "app/AppSettings.h"
#include "app/DialogService.h"
#include "app/ShownText.h"
#include "data/IniFile.h"
#include "formats/IgcWriter.h"
#include "ui_IgcDialog.h"

namespace sky::app {

namespace {

// The glider ID takes at most 3 typed characters; a longer ID read from the
// instrument is shown whole and may still be shortened.
constexpr qsizetype kGliderIdTyped = 3;

}  // namespace

IgcSigningKey IgcSigningKeyFromSettings(const IniFile& settings) {
  const std::string keyFile =
      settings.ReadString(kSettingsSection, std::string(kIgcKeyFileSetting), "");
  if (keyFile.empty()) return DefaultIgcSigningKey();
  const std::string passphrase =
      settings.ReadString(kSettingsSection, std::string(kIgcKeyPassphraseSetting),
                          std::string(kDefaultIgcKeyPassphrase));
  return LoadIgcSigningKey(keyFile, passphrase);
}

TSIgc::TSIgc(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::SIgc>()) {
  ui_->setupUi(this);
  // A fixed-size tool window without title-bar buttons: only its buttons close it.
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(size());
  setModal(true);
  connect(ui_->pnCancel, &QPushButton::clicked, this, [this] { pnCancelClick(); });
  connect(ui_->pnSave, &QPushButton::clicked, this, [this] { pnSaveClick(); });
  // Typing never makes the glider ID longer than 3 characters (texts set by
  // the program are not cut).
  connect(ui_->edgid, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.size() > kGliderIdTyped && text.size() > gidBefore_.size()) {
      ui_->edgid->setText(gidBefore_);
      return;
    }
    gidBefore_ = text;
  });
  connect(ui_->edgid, &QLineEdit::textChanged, this,
          [this](const QString& text) { gidBefore_ = text; });
}

TSIgc::~TSIgc() = default;

int TSIgc::ShowIgcDialog(DialogService& dialogs, const std::string& fileName,
                         const std::string& pilot, const std::string& gliderType,
                         const std::string& gliderId, const std::string& model,
                         const std::string& serialNumber, const std::string& firmwareVersion,
                         const TrackPointList& points, KeySource key) {
  // Texts read from the instrument go into the header byte for byte unless
  // the user changes them.
  SetStoredText(ui_->edpilot, pilot);
  SetStoredText(ui_->edgtyp, gliderType);
  SetStoredText(ui_->edgid, gliderId);
  fileName_ = fileName;
  model_ = model;
  serialNumber_ = serialNumber;
  firmwareVersion_ = firmwareVersion;
  points_ = &points;
  key_ = std::move(key);
  FormShow();
  const int result = dialogs.Exec(*this);
  points_ = nullptr;
  key_ = nullptr;
  return result;
}

void TSIgc::FormShow() {
  written_ = false;
  failure_.clear();
  ui_->edpilot->setFocus();
}

void TSIgc::pnCancelClick() { reject(); }

void TSIgc::pnSaveClick() {
  written_ = false;
  failure_.clear();
  try {
    if (points_ == nullptr) throw std::runtime_error("There is no flight to write.");
    IgcHeader header;
    header.Pilot = StoredText(ui_->edpilot);
    header.GliderType = StoredText(ui_->edgtyp);
    header.GliderId = StoredText(ui_->edgid);
    header.Model = model_;
    header.SerialNumber = serialNumber_;
    header.FirmwareVersion = firmwareVersion_;
    const IgcSigningKey key = key_ ? key_() : DefaultIgcSigningKey();
    SaveIgcFlight(fileName_, *points_, header, key, Now ? Now() : DateTime::NowLocal());
    written_ = true;
  } catch (const std::exception& e) {
    failure_ = e.what();
  }
  if (written_)
    accept();
  else
    reject();
}

}  // namespace sky::app
