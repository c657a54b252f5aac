#include "app/MainWindow.h"

#include <cxxabi.h>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTextCursor>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "app/AirSpacesTab.h"
#include "app/AppSettings.h"
#include "app/AudioTab.h"
#include "app/ConfigurationTab.h"
#include "app/DataFolders.h"
#include "app/DefaultFileName.h"
#include "app/DiscardGuard.h"
#include "app/FlightsTab.h"
#include "app/HelpsTab.h"
#include "app/MapsTab.h"
#include "app/OptionsDialog.h"
#include "app/RoutesTab.h"
#include "app/ShownText.h"
#include "app/WaypointsTab.h"
#include "protocol/TermiosSerialPort.h"
#include "ui_MainWindow.h"

namespace sky::app {

namespace {

constexpr const char* kVersionText = "Ver.: 2.1.1 Mac OSx";

// The readable class name of a caught exception.
std::string ClassName(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : typeid(e).name();
  std::free(name);
  return result;
}

}  // namespace

TSMain::TSMain(DialogService* dialogs, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TSMain>()),
      ownedDialogs_(dialogs == nullptr ? std::make_unique<QtDialogService>() : nullptr),
      dialogs_(dialogs == nullptr ? ownedDialogs_.get() : dialogs),
      settings_(OpenSettings(SettingsFilePath())),
      port_(std::make_unique<TermiosSerialPort>()),
      link_(*port_, settings_, *this),
      context_{state_, link_, *dialogs_, settings_, *this} {
  FormCreate();
}

TSMain::~TSMain() {
  // The tabs hold references to the state, the link and the dialogs, and the
  // page control reports to this window: all controls go first, while the
  // members they refer to still exist (Qt would delete them later).
  disconnect(ui_->MainPageControl, nullptr, this, nullptr);
  ui_->MainPageControl->tabBar()->removeEventFilter(this);
  ui_->MainPageControl->removeEventFilter(this);
  tabs_.fill(nullptr);
  portMenu_ = nullptr;
  portGroup_ = nullptr;
  delete takeCentralWidget();
  dialogs_->SetParentWindow(nullptr);
  // The port is closed before the link and the port object go.
  link_.CloseSerialPort();
}

template <class Tab>
Tab* TSMain::AddTab(QWidget* page, TabIndex index) {
  auto* tab = new Tab(context_, page);
  page->layout()->addWidget(tab);
  tabs_[static_cast<std::size_t>(index)] = tab;
  return tab;
}

void TSMain::FormCreate() {
  // Numbers are always written and read with "." and no thousands separator.
  QLocale::setDefault(QLocale::c());

  ui_->setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(952, 502);
  ui_->lbnewfirmware->hide();
  ui_->baLoader->hide();
  ui_->lbabort->hide();
  QFont logFont = ui_->Memo1->font();
  logFont.setStyleHint(QFont::Monospace);
  logFont.setFamily(QStringLiteral("Monospace"));
  ui_->Memo1->setFont(logFont);
  dialogs_->SetParentWindow(this);

  // SavedFlags start all true; the serial port object exists with the
  // link's status hook installed.
  ReadOptionSettings(settings_, state_);
  link_.ComPort = ReadComPort(settings_);

  portMenu_ = new QMenu(ui_->pncom);
  portGroup_ = new QActionGroup(portMenu_);
  portGroup_->setExclusive(true);

  AddTab<FlightsTab>(ui_->tabFlights, TabIndex::Flights);
  AddTab<WaypointsTab>(ui_->tabWaypoints, TabIndex::Waypoints);
  AddTab<RoutesTab>(ui_->tabRoutes, TabIndex::Routes);
  AddTab<ConfigurationTab>(ui_->tabConfiguration, TabIndex::Configuration);
  AddTab<AudioTab>(ui_->tabAudio, TabIndex::Audio);
  AddTab<HelpsTab>(ui_->TabHelps, TabIndex::Helps);
  AddTab<MapsTab>(ui_->tabMaps, TabIndex::Maps);
  AddTab<AirSpacesTab>(ui_->tabAirSpaces, TabIndex::AirSpaces);
  Waypoints()->AddToRoute = [this](const WaypointRow& w) { Routes()->AddWaypoint(w); };

  connect(ui_->pncom, &QPushButton::clicked, this, &TSMain::pncomClick);
  connect(ui_->pnoptions, &QPushButton::clicked, this, &TSMain::pnoptionsClick);
  connect(ui_->lbabort, &QPushButton::clicked, this, &TSMain::lbabortClick);
  connect(ui_->MainPageControl, &QTabWidget::currentChanged, this, &TSMain::OnCurrentTabChanged);
  ui_->MainPageControl->tabBar()->installEventFilter(this);
  ui_->MainPageControl->installEventFilter(this);
  currentTab_ = ui_->MainPageControl->currentIndex();

  link_.RefreshPortMenu();
  for (TabPage* tab : tabs_) tab->OnFormCreate();
}

void TSMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TSMain::FormShow() {
  ui_->lbversion->setText(kVersionText);
  link_.Idle = true;
  CentreOnScreen();
  SetupFolders();
  ShowTab(TabIndex::Flights);
  state_.FromInstrument = false;
  for (TabPage* tab : tabs_) tab->OnFormShow();
  state_.FlightListEpoch = DateTime::GpsEpoch();
  state_.MapLoading = false;
  if (VersionsCheck) VersionsCheck();
}

void TSMain::CentreOnScreen() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void TSMain::closeEvent(QCloseEvent* event) {
  if (FormClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TSMain::FormClose() {
  if (!link_.Idle) return false;  // a transfer runs
  if (!CheckDiscardChanges("all")) return false;
  link_.CloseSerialPort();
  state_.ConfigImage.Clear();
  state_.FlightImage.Clear();
  state_.HelpImage.Clear();
  state_.TrackPoints.clear();
  return true;
}

void TSMain::SetupFolders() {
  state_.Folders = ComputeDataFolders(state_.KestrixPath, HomeFolder());
  try {
    CreateDataFolders(state_.Folders);
  } catch (const std::exception& e) {
    dialogs_->Error(ClassName(e) + " error raised, with message : " + e.what());
  }
}

// --- Tabs -------------------------------------------------------------------

FlightsTab* TSMain::Flights() const { return static_cast<FlightsTab*>(Tab(TabIndex::Flights)); }
WaypointsTab* TSMain::Waypoints() const {
  return static_cast<WaypointsTab*>(Tab(TabIndex::Waypoints));
}
RoutesTab* TSMain::Routes() const { return static_cast<RoutesTab*>(Tab(TabIndex::Routes)); }
ConfigurationTab* TSMain::Configuration() const {
  return static_cast<ConfigurationTab*>(Tab(TabIndex::Configuration));
}
AudioTab* TSMain::Audio() const { return static_cast<AudioTab*>(Tab(TabIndex::Audio)); }
HelpsTab* TSMain::Helps() const { return static_cast<HelpsTab*>(Tab(TabIndex::Helps)); }
MapsTab* TSMain::Maps() const { return static_cast<MapsTab*>(Tab(TabIndex::Maps)); }
AirSpacesTab* TSMain::AirSpaces() const {
  return static_cast<AirSpacesTab*>(Tab(TabIndex::AirSpaces));
}

bool TSMain::MainPageControlChanging() const {
  // A search closes the port between its candidates and handles pending
  // events meanwhile: the transfer state refuses the change there too.
  return !port_->IsOpen() && link_.Idle;
}

bool TSMain::eventFilter(QObject* watched, QEvent* event) {
  // QTabWidget cannot veto a change: clicks, wheel turns and keys that would
  // change the tab are swallowed while the port is open or a transfer runs,
  // and any change that still gets through is undone in OnCurrentTabChanged.
  const bool tabBar = watched == ui_->MainPageControl->tabBar();
  const bool tabWidget = watched == ui_->MainPageControl;
  if ((tabBar || tabWidget) && !MainPageControlChanging()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        if (tabBar) return true;
        break;
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool changesTab =
            (tabBar && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                        key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) ||
            (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                      key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown));
        if (changesTab) {
          event->accept();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TSMain::OnCurrentTabChanged(int index) {
  if (revertingTab_ || index == currentTab_) return;
  if (!MainPageControlChanging()) {
    revertingTab_ = true;
    ui_->MainPageControl->setCurrentIndex(currentTab_);
    revertingTab_ = false;
    return;
  }
  currentTab_ = index;
  MainPageControlChange(index);
}

void TSMain::MainPageControlChange(int index) {
  if (index >= 0 && index < kTabCount) tabs_[static_cast<std::size_t>(index)]->OnSelected();
}

void TSMain::ShowTab(TabIndex tab) { ui_->MainPageControl->setCurrentIndex(static_cast<int>(tab)); }

void TSMain::SetDownloadRunning(bool running) {
  // The log and the Abort control stay usable; everything else waits.
  ui_->MainPageControl->setEnabled(!running);
  SetPortButtonsEnabled(!running);
  SetAbortVisible(running);
  SetBusyVisible(running);
  if (!running) SetProgressText("");
}

// --- Header buttons -----------------------------------------------------------

void TSMain::pncomClick() { portMenu_->popup(QCursor::pos()); }

void TSMain::lbabortClick() { link_.lbabortClick(); }

void TSMain::pnoptionsClick() {
  const int oldUnits = state_.Units;
  OptionsValues current{state_.CoordFmt, state_.Units, state_.SpeedUnits, state_.MapURL,
                        state_.KestrixPath};
  {
    TSOptions dialog(current, this);
    if (dialogs_->Exec(dialog) == QDialog::Accepted) {
      const OptionsValues chosen = dialog.Values();
      state_.CoordFmt = chosen.CoordFmt;
      state_.Units = chosen.Units;
      state_.SpeedUnits = chosen.SpeedUnits;
      state_.MapURL = chosen.MapURL;
      state_.KestrixPath = chosen.KestrixPath;
    }
  }
  WriteOptionSettings(settings_, state_);
  SetupFolders();
  // Every tab hears the unit after each use of the dialog, changed or not: a
  // tab still showing an older unit (its conversion failed) catches up when
  // the user sets the unit again.
  for (TabPage* tab : tabs_) tab->OnAltitudeUnitChanged(oldUnits, state_.Units);
  if (state_.Units != oldUnits) emit AltitudeUnitChanged(oldUnits, state_.Units);
}

// --- LinkView -----------------------------------------------------------------

void TSMain::AppendLog(const std::string& line) {
  // Every line but the first starts a block of its own, so an empty line is
  // kept wherever it comes (appendPlainText drops one at the very start).
  QTextCursor cursor(ui_->Memo1->document());
  cursor.movePosition(QTextCursor::End);
  if (!logEmpty_) cursor.insertBlock();
  cursor.insertText(ShownText(line, kMaxLogLineChars));
  logEmpty_ = false;
  QScrollBar* bar = ui_->Memo1->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void TSMain::SetProgressText(const std::string& text) { ui_->lbprogress->setText(ShownText(text)); }

void TSMain::SetAbortVisible(bool visible) { ui_->lbabort->setVisible(visible); }

void TSMain::SetBusyVisible(bool visible) { ui_->baLoader->setVisible(visible); }

void TSMain::SetPortButtonsEnabled(bool enabled) {
  ui_->pncom->setEnabled(enabled);
  ui_->pnoptions->setEnabled(enabled);
}

void TSMain::ShowNewFirmware() { ui_->lbnewfirmware->show(); }

void TSMain::ProcessEvents() {
  // Pending repaints are among the events handled here, so the log and the
  // progress label show at once.
  QCoreApplication::processEvents();
}

void TSMain::PortMenuChanged() {
  const std::vector<std::string>& items = link_.PortItems();
  const QList<QAction*> actions = portGroup_->actions();
  bool same = actions.size() == qsizetype(items.size());
  for (qsizetype i = 0; same && i < actions.size(); ++i)
    same = actions[i]->text() == ShownText(items[std::size_t(i)]);
  if (!same) {
    // Rebuilt only when the devices changed: a click on an item (which lands
    // here from inside that item's own signal) only moves the check mark.
    for (QAction* action : actions) {
      portGroup_->removeAction(action);
      portMenu_->removeAction(action);
      action->deleteLater();
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      QAction* action = portMenu_->addAction(ShownText(items[i]));
      action->setCheckable(true);
      portGroup_->addAction(action);
      const int index = static_cast<int>(i);
      connect(action, &QAction::triggered, this, [this, index] { link_.PortMenuItemClick(index); });
    }
  }
  const QList<QAction*> current = portGroup_->actions();
  const int checked = link_.CheckedPortItem();
  for (qsizetype i = 0; i < current.size(); ++i) current[i]->setChecked(i == checked);
}

// --- WindowServices -------------------------------------------------------------

void TSMain::ClearLog() {
  ui_->Memo1->clear();
  logEmpty_ = true;
}

void TSMain::Log(const std::string& line) { AppendLog(line); }

bool TSMain::CheckDiscardChanges(const std::string& kind) {
  return sky::app::CheckDiscardChanges(kind, state_, *dialogs_,
                                       [this](TabIndex tab) { ShowTab(tab); });
}

std::string TSMain::DefaultFileName(const std::string& prefix) {
  return sky::app::DefaultFileName(prefix, state_.FlightStart, Now ? Now() : DateTime::NowLocal());
}

}  // namespace sky::app
