// The main window: tabs, start-up state, port menu, refusals while the port is
// open or a transfer runs, the discard guard and the default file names.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/TabPage.h"
#include "protocol/Commands.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/Pty.h"

using sky::DateTime;
using sky::app::DataKind;
using sky::app::TabIndex;
using sky::test::DialogRecord;
using sky::test::WindowSandbox;

namespace {

// Looks the tab widget up by object name anywhere below w. qFatal stops the whole run at once, so
// a renamed control fails here and not later as a null dereference.
QTabWidget* PageControl(QWidget& w, const char* name) {
  auto* tabs = w.findChild<QTabWidget*>(name);
  if (tabs == nullptr) qFatal("no page control %s", name);
  return tabs;
}

// Collects the tab captions in index order, so comparing against a list checks both the captions
// and their order.
QStringList TabTexts(QTabWidget* tabs) {
  QStringList texts;
  for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
  return texts;
}

// Collects the object names of the page widgets in tab order. This shows which page sits behind
// each caption, which the captions alone do not.
QStringList PageNames(QTabWidget* tabs) {
  QStringList names;
  for (int i = 0; i < tabs->count(); ++i) names << tabs->widget(i)->objectName();
  return names;
}

// Serial devices that are present but never answer: pseudo-terminals whose
// other end nobody reads, listed in the sandbox's device folder.
struct SilentPorts {
  // Creates count pseudo-terminals and links each slave end as ttyS0, ttyS1 and so on in the
  // sandbox's dev folder. The tests below expect ttyS0 to be probed first. create_directories
  // accepts an existing folder, but create_symlink throws if the link name exists, so a second
  // SilentPorts in the same sandbox would fail on its first name.
  SilentPorts(const WindowSandbox& box, int count) {
    std::filesystem::create_directories(box.Root() + "/dev");
    for (int i = 0; i < count; ++i) {
      ptys.push_back(std::make_unique<sky::test::Pty>());
      paths.push_back(box.Root() + "/dev/ttyS" + std::to_string(i));
      std::filesystem::create_symlink(ptys.back()->Slave(), paths.back());
    }
  }
  // Holds each pseudo-terminal for the life of the struct, so the linked devices exist while the
  // window scans them. Tests read what the window wrote through these.
  std::vector<std::unique_ptr<sky::test::Pty>> ptys;
  // Uses the same index as ptys. Tests match these paths against the per-port error lines in the
  // log.
  std::vector<std::string> paths;
};

// Works like PageControl, but for push buttons: a missing name aborts the run.
QPushButton* Button(QWidget& w, const char* name) {
  auto* button = w.findChild<QPushButton*>(name);
  if (button == nullptr) qFatal("no button %s", name);
  return button;
}

// QString::split keeps empty parts, so a trailing newline in the log would add an empty last
// element to exact comparisons.
QStringList LogLines(const WindowSandbox& box) {
  return QString::fromStdString(box.LogText()).split('\n');
}

// Lists the discard questions in the order the guard asks them. An index here is what the asked
// column and kTabOfQuestion use, and it differs from DataKind order: for example, the flight
// question is index 5, after airspaces.
const char* const kQuestions[] = {
    "Current waypoints file is new. Do you want discart changes?",
    "Current route file is new. Do you want discart changes?",
    "Current audio file is new. Do you want discart changes?",
    "Current map file is new. Do you want discart changes?",
    "Current AirSpaces file is new. Do you want discart changes?",
    "Current flight file is new. Do you want discart changes?",
    "Current help file is new. Do you want discart changes?",
    "Current configuration file is new. Do you want discart changes?",
};

}  // namespace

// QtTest runs each private slot as a test, and each _data slot supplies rows to the slot of the
// same name. Every test builds its own WindowSandbox, so window state, settings and dialog queues
// do not carry over between tests.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTabsAndCleanState();
  void innerPagesAndSelectionReset();
  void portMenuListsDevicesAndStoresChoice();
  void storedPortThatVanishedBecomesAutosearch();
  void setComPopsThePortMenu();
  void abortLabelCancelsTheSearch();
  void abortClickEndsTheSearchOnTheFirstSilentPort();
  void tabClickDuringAutosearchIsRefused_data();
  void tabClickDuringAutosearchIsRefused();
  void linkShowsInHeaderAndLog();
  void refusesTabChangeWhilePortIsOpen();
  void refusesCloseWhileTransferRuns();
  void guardAsksInTableOrder_data();
  void guardAsksInTableOrder();
  void closeAsksAudioThenConfiguration();
  void closeWithNothingUnsavedAsksNothing();
  void defaultFileName_data();
  void defaultFileName();
};

void MainWindowTest::startsWithTabsAndCleanState() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();

  QCOMPARE(w.windowTitle(), QString("SkyBench"));
  QCOMPARE(w.size(), QSize(952, 502));
  // Minimum equal to maximum means the window cannot be resized.
  QCOMPARE(w.minimumSize(), w.maximumSize());
  QVERIFY(w.isVisible());

  QTabWidget* main = PageControl(w, "MainPageControl");
  QCOMPARE(TabTexts(main), QStringList({"Flights", "Waypoints", "Routes", "Configuration", "Audio",
                                        "Helps", "Maps", "AirSpaces"}));
  QCOMPARE(PageNames(main),
           QStringList({"tabFlights", "tabWaypoints", "tabRoutes", "tabConfiguration", "tabAudio",
                        "TabHelps", "tabMaps", "tabAirSpaces"}));
  QCOMPARE(main->currentIndex(), 0);
  // Tab(i) must sit inside page i of the main control, which ties the TabIndex values to the tab
  // order checked above.
  for (int i = 0; i < sky::app::kTabCount; ++i) {
    QVERIFY(w.Tab(static_cast<TabIndex>(i)) != nullptr);
    QVERIFY(main->widget(i)->isAncestorOf(w.Tab(static_cast<TabIndex>(i))));
  }

  QCOMPARE(w.findChild<QLabel*>("lbversion")->text(), QString("Ver.: 2.1.1 Mac OSx"));
  // The same text must also come back through HeardName, not only through text().
  QCOMPARE(sky::test::HeardName(w.findChild<QLabel*>("lbversion")), QString("Ver.: 2.1.1 Mac OSx"));
  QCOMPARE(w.findChild<QPushButton*>("pncom")->text(), QString("Set COM"));
  QCOMPARE(w.findChild<QPushButton*>("pnoptions")->text(), QString("Set options"));
  QCOMPARE(w.findChild<QLabel*>("lbnewfirmware")->text(), QString("New Vyr firmware available!"));
  QVERIFY(w.findChild<QLabel*>("lbnewfirmware")->isHidden());
  QVERIFY(w.findChild<QProgressBar*>("baLoader")->isHidden());
  QVERIFY(w.findChild<QWidget*>("lbabort")->isHidden());
  QVERIFY(w.findChild<QPlainTextEdit*>("Memo1")->isReadOnly());
  QVERIFY(w.findChild<QWidget*>("pnLog") != nullptr);

  const sky::app::SharedState& s = w.State();
  // Every kind starts saved, so a fresh window's close and discard guard ask nothing.
  for (bool saved : s.SavedFlags) QVERIFY(saved);
  QVERIFY(!s.FromInstrument);
  QVERIFY(!s.MapLoading);
  QCOMPARE(s.FlightListEpoch, DateTime::FromParts(1980, 1, 6));
  QCOMPARE(s.Units, std::int16_t(0));
  // Only the scheme and the path tail are fixed. The host in between is not checked.
  QCOMPARE(s.MapURL.substr(0, 7), std::string("http://"));
  QVERIFY(s.MapURL.ends_with("/kestrix/srtm/"));
  // The documents root is derived from the sandbox's home directory.
  QCOMPARE(s.Folders.Root, box.Home() + "/Documents/Kestrix/");
  QVERIFY(w.Link().Idle);
  QCOMPARE(w.Link().ComPort, std::string("Autosearch"));
  // Start-up shows no dialog at all.
  QVERIFY(box.Dialogs().Records().empty());
}

// Checks the inner Configuration and Help controls: their captions, their scroll areas and where
// they are nested.
void MainWindowTest::innerPagesAndSelectionReset() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  QTabWidget* config = PageControl(w, "ConfigPageControl");
  QTabWidget* help = PageControl(w, "HelpPageControl");
  QCOMPARE(TabTexts(config), QStringList({"Main setup", "Advanced setup", "Variometer setup"}));
  QCOMPARE(TabTexts(help), QStringList({"Main help", "Advanced help", "Variometer help"}));
  for (const char* name : {"SBcfgMainSetup", "SBcfgAdvancedSetup", "SBcfgVariometerSetup",
                           "SBMainHelp", "SBAdvancedHelp", "SBVariometerHelp"})
    QVERIFY2(w.findChild<QScrollArea*>(name) != nullptr, name);
  QVERIFY(config->widget(1)->isAncestorOf(w.findChild<QScrollArea*>("SBcfgAdvancedSetup")));
  QVERIFY(w.Tab(TabIndex::Configuration)->isAncestorOf(config));
  QVERIFY(w.Tab(TabIndex::Helps)->isAncestorOf(help));

  // Selecting the tab shows its first inner page again.
  QTabWidget* main = PageControl(w, "MainPageControl");
  // Both inner controls are moved off page 0 first. Selecting Configuration in the main control
  // then resets only the Configuration control; Help keeps page 1 until its own tab is selected.
  config->setCurrentIndex(2);
  help->setCurrentIndex(1);
  main->setCurrentIndex(int(TabIndex::Configuration));
  QCOMPARE(config->currentIndex(), 0);
  QCOMPARE(help->currentIndex(), 1);
  main->setCurrentIndex(int(TabIndex::Helps));
  QCOMPARE(help->currentIndex(), 0);
}

// With the simulator running, the menu holds exactly Autosearch and the simulator's device, with
// Autosearch checked. Triggering an entry sets Link().ComPort, moves the single check mark and
// writes the choice under Application/ComPort.
void MainWindowTest::portMenuListsDevicesAndStoresChoice() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  sky::app::TSMain& w = box.CreateWindow();

  QMenu* menu = w.PortMenu();
  QCOMPARE(menu->actions().size(), 2);
  QCOMPARE(menu->actions()[0]->text(), QString("Autosearch"));
  QCOMPARE(menu->actions()[1]->text(), QString::fromStdString(sim.DevicePath()));
  QVERIFY(menu->actions()[0]->isChecked());
  QVERIFY(!menu->actions()[1]->isChecked());

  menu->actions()[1]->trigger();
  QCOMPARE(w.Link().ComPort, sim.DevicePath());
  QVERIFY(menu->actions()[1]->isChecked());
  QVERIFY(!menu->actions()[0]->isChecked());
  // A fresh IniFile reads the settings file as it is now on disk.
  QCOMPARE(sky::IniFile(box.SettingsPath()).ReadString("Application", "ComPort", ""),
           sim.DevicePath());

  menu->actions()[0]->trigger();
  QVERIFY(menu->actions()[0]->isChecked());
  QCOMPARE(sky::IniFile(box.SettingsPath()).ReadString("Application", "ComPort", ""),
           std::string("Autosearch"));
}

// A stored port that is not among the present devices falls back to Autosearch at start-up. With
// no simulator and no silent ports, the menu holds only that entry.
void MainWindowTest::storedPortThatVanishedBecomesAutosearch() {
  WindowSandbox box;
  box.WriteSettings("[Application]\nComPort=/dev/tty.usbserial-GONE\n");
  sky::app::TSMain& w = box.CreateWindow();
  QCOMPARE(w.Link().ComPort, std::string("Autosearch"));
  QCOMPARE(w.PortMenu()->actions().size(), 1);
  QVERIFY(w.PortMenu()->actions()[0]->isChecked());
}

void MainWindowTest::setComPopsThePortMenu() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  QVERIFY(!w.PortMenu()->isVisible());
  QTest::mouseClick(w.findChild<QPushButton*>("pncom"), Qt::LeftButton);
  // QTRY_VERIFY keeps processing events until the menu shows or the timeout passes. The close
  // afterwards keeps the popup from outliving the test.
  QTRY_VERIFY(w.PortMenu()->isVisible());
  w.PortMenu()->close();
}

void MainWindowTest::abortLabelCancelsTheSearch() {
  WindowSandbox box;
  box.StartSimulator();
  sky::app::TSMain& w = box.CreateWindow();
  auto* abort = w.findChild<QPushButton*>("lbabort");

  // The abort flag is global. It is reset after the click so it cannot cancel the search started
  // below.
  sky::AbortRequested = false;
  QTest::mouseClick(abort, Qt::LeftButton);
  QVERIFY(sky::AbortRequested);
  sky::AbortRequested = false;

  // The search shows the label, handles pending events once, clears the
  // request and then handles events again before each device: the click on
  // the second pass cancels it. A zero-interval timer fires once per pass.
  int passes = 0;
  bool visibleDuringSearch = false;
  QTimer pump;
  pump.setInterval(0);
  // On pass 1 the search has not yet cleared the request, so a click there would be wiped out.
  // Pass 2 stops the timer, records the label's visibility and clicks once.
  connect(&pump, &QTimer::timeout, [&] {
    if (++passes < 2) return;
    pump.stop();
    visibleDuringSearch = abort->isVisible();
    QTest::mouseClick(abort, Qt::LeftButton);
  });
  pump.start();
  // The search runs synchronously. The timer fires only because the search itself handles events,
  // and a cancelled search returns -1.
  QCOMPARE(w.Link().DiscoverDevice(), -1);
  QVERIFY(visibleDuringSearch);
  QVERIFY(abort->isHidden());
  QVERIFY(box.LogText().find("Device discovery cancelled.") != std::string::npos);
  // A cancelled search leaves the chosen port at Autosearch.
  QCOMPARE(w.Link().ComPort, std::string("Autosearch"));
}

// Uses three silent ports. The download starts from the Configuration tab's button, with that tab
// shown first.
void MainWindowTest::abortClickEndsTheSearchOnTheFirstSilentPort() {
  WindowSandbox box;
  SilentPorts silent(box, 3);
  sky::app::TSMain& w = box.CreateWindow();
  w.ShowTab(TabIndex::Configuration);
  auto* abort = Button(w, "lbabort");

  // The user clicks Abort while the search waits for the first port's
  // reply: a few passes of event handling after its identify request came.
  std::string asked;
  int passesSince = 0;
  bool clicked = false;
  QTimer watch;
  watch.setInterval(0);
  connect(&watch, &QTimer::timeout, [&] {
    if (clicked) return;
    // Accumulates bytes from the first port's master side across passes, asking only for what is
    // still missing out of 13, the length of the expected request.
    if (asked.size() < 13) asked += silent.ptys[0]->ReadCount(13 - asked.size(), 0);
    // The pass on which the 13th byte arrives counts as 1, the next as 2, and the click happens on
    // the pass after that, so the search is already waiting for the reply.
    if (asked.size() < 13 || ++passesSince < 3) return;
    clicked = true;
    // A failing QVERIFY here returns only from the lambda, but it still records the failure for
    // this test.
    QVERIFY(abort->isVisible());
    QTest::mouseClick(abort, Qt::LeftButton);
  });
  watch.start();
  Button(w, "pncfdownload")->click();  // the whole transfer runs inside
  watch.stop();

  QVERIFY(clicked);
  // Exactly this request, and nothing more, reached the first port.
  QCOMPARE(asked, std::string("$PKXFVID*5E\r\n"));
  // Ports 1 and 2 received nothing: the cancel stopped the scan before they were opened.
  for (std::size_t i : {1u, 2u}) QCOMPARE(silent.ptys[i]->ReadAvailable(0), std::string());
  // The exact log lines show that even a cancelled run ends with its transfer summary line.
  QCOMPARE(LogLines(box), QStringList({"Configuration downloading...",
                                       "Selected com port: Autosearch", "Device discovery...",
                                       "Device discovery cancelled.", "0.01 Kbytes transferred"}));
  // The window is idle again.
  QVERIFY(w.Link().Idle);
  // After the cancel the port is closed, every button works again, and the progress bar and its
  // label are cleared.
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(abort->isHidden());
  QVERIFY(Button(w, "pncom")->isEnabled());
  QVERIFY(Button(w, "pnoptions")->isEnabled());
  QVERIFY(Button(w, "pncfdownload")->isEnabled());
  QVERIFY(w.findChild<QProgressBar*>("baLoader")->isHidden());
  QCOMPARE(w.findChild<QLabel*>("lbprogress")->text(), QString());
  QCOMPARE(w.Link().ComPort, std::string("Autosearch"));
}

void MainWindowTest::tabClickDuringAutosearchIsRefused_data() {
  // The column chooses when the click on the Maps tab reaches the tab bar during the transfer.
  QTest::addColumn<bool>("betweenPorts");
  // Waiting in the queue when the transfer starts: delivered by its first
  // handling of pending events.
  QTest::newRow("queued before the search") << false;
  // Delivered while the search handles events with the port closed, after
  // the first port failed and before the second is opened.
  QTest::newRow("between the two ports") << true;
}

void MainWindowTest::tabClickDuringAutosearchIsRefused() {
  QFETCH(bool, betweenPorts);
  WindowSandbox box;
  SilentPorts silent(box, 2);
  sky::app::TSMain& w = box.CreateWindow();
  w.ShowTab(TabIndex::Configuration);
  QTabBar* bar = PageControl(w, "MainPageControl")->tabBar();
  // The centre of the Maps tab in tab-bar coordinates is used both for the posted events and for
  // the final real click.
  const QPoint maps = bar->tabRect(int(TabIndex::Maps)).center();

  bool clicked = false;
  bool portClosedAtClick = false;
  QTimer watch;
  watch.setInterval(0);
  // Waits until the log reports a communication error on the first port, then clicks once. It
  // records whether the port was closed at that moment, so the row really tests the gap between
  // the two ports.
  connect(&watch, &QTimer::timeout, [&] {
    if (clicked ||
        box.LogText().find("Communication error on " + silent.paths[0]) == std::string::npos)
      return;
    clicked = true;
    portClosedAtClick = !w.Link().Port().IsOpen();
    QTest::mouseClick(bar, Qt::LeftButton, {}, maps);
  });
  if (betweenPorts) {
    watch.start();
  } else {
    // A press and a release are posted, as a real click would send. The timer is not started in
    // this row, so only these queued events exercise the refusal.
    const QPointF global = bar->mapToGlobal(QPointF(maps));
    QCoreApplication::postEvent(
        bar, new QMouseEvent(QEvent::MouseButtonPress, QPointF(maps), global, Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        bar, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(maps), global, Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier));
  }
  Button(w, "pncfdownload")->click();  // the whole transfer runs inside
  watch.stop();
  // Delivers anything still queued, so a late tab change would show up before the checks below.
  QCoreApplication::processEvents();

  if (betweenPorts) {
    QVERIFY(clicked);
    QVERIFY(portClosedAtClick);
  }
  // The full log is used as the failure message.
  QVERIFY2(box.LogText().find("Device not found. Please verify the connection cable.") !=
               std::string::npos,
           box.LogText().c_str());
  // The tab stays on Configuration in both rows.
  QCOMPARE(box.CurrentTab(), int(TabIndex::Configuration));
  QVERIFY(w.Link().Idle);

  // The same click when nothing runs changes the tab.
  QTest::mouseClick(bar, Qt::LeftButton, {}, maps);
  QCOMPARE(box.CurrentTab(), int(TabIndex::Maps));
}

void MainWindowTest::linkShowsInHeaderAndLog() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  sky::app::TSMain& w = box.CreateWindow();
  w.Link().ComPort = sim.DevicePath();
  // Setting the latest version above the simulator's makes the firmware notice appear on connect.
  w.Link().LatestFirmware = "1.24";  // the simulator reports 1.23

  QVERIFY(w.Link().ConnectDevice());
  // While linked, the port and options buttons are disabled and the progress bar shows.
  // EndTransfer restores all three.
  QVERIFY(!w.findChild<QPushButton*>("pncom")->isEnabled());
  QVERIFY(!w.findChild<QPushButton*>("pnoptions")->isEnabled());
  QVERIFY(!w.findChild<QProgressBar*>("baLoader")->isHidden());
  QVERIFY(!w.findChild<QLabel*>("lbnewfirmware")->isHidden());
  w.Link().EndTransfer();
  QVERIFY(w.findChild<QPushButton*>("pncom")->isEnabled());
  QVERIFY(w.findChild<QPushButton*>("pnoptions")->isEnabled());
  QVERIFY(w.findChild<QProgressBar*>("baLoader")->isHidden());
  QVERIFY(!w.findChild<QLabel*>("lbnewfirmware")->isHidden());  // stays for the run

  const QStringList lines = QString::fromStdString(box.LogText()).split('\n');
  QCOMPARE(lines.first(), "Selected com port: " + QString::fromStdString(sim.DevicePath()));
  QVERIFY(lines.contains("NEW KESTRIX VYR FIRMWARE AVAILABLE. Please visit Kestrix web site."));
  QVERIFY(lines.last().endsWith(" Kbytes transferred"));

  // Log separates lines with newlines and adds none at the end, so logging "" and then "next"
  // gives "\nnext".
  w.ClearLog();
  QCOMPARE(box.LogText(), std::string());
  w.Log("");  // an empty line is a line of its own
  w.Log("next");
  QCOMPARE(box.LogText(), std::string("\nnext"));
}

void MainWindowTest::refusesTabChangeWhilePortIsOpen() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  sky::app::TSMain& w = box.CreateWindow();
  QTabWidget* main = PageControl(w, "MainPageControl");
  QTabBar* bar = main->tabBar();

  w.Link().ComPort = sim.DevicePath();
  // Opens the port on the simulator; every tab change below must be refused while it stays open.
  QVERIFY(w.Link().ConnectDevice());
  QVERIFY(w.Link().Port().IsOpen());

  // By program, by mouse, by keyboard.
  main->setCurrentIndex(2);
  QCOMPARE(main->currentIndex(), 0);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
  QCOMPARE(main->currentIndex(), 0);
  QTest::keyClick(main, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(main->currentIndex(), 0);
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_Right);
  QCOMPARE(main->currentIndex(), 0);
  w.ShowTab(TabIndex::Maps);
  QCOMPARE(main->currentIndex(), 0);

  // Once EndTransfer closes the port, the same inputs work: the click gives 3, Ctrl+Tab then
  // advances to 4.
  w.Link().EndTransfer();
  QVERIFY(!w.Link().Port().IsOpen());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
  QCOMPARE(main->currentIndex(), 3);
  QTest::keyClick(main, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(main->currentIndex(), 4);
  main->setCurrentIndex(1);
  QCOMPARE(main->currentIndex(), 1);
}

void MainWindowTest::refusesCloseWhileTransferRuns() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  sky::app::TSMain& w = box.CreateWindow();
  w.Link().ComPort = sim.DevicePath();
  QVERIFY(w.Link().ConnectDevice());
  QVERIFY(!w.Link().Idle);
  w.State().Saved(DataKind::Audio) = false;  // the guard is not even reached

  // close() is refused while the link is busy, before any question; no dialog is recorded.
  QVERIFY(!w.close());
  QVERIFY(w.isVisible());
  QVERIFY(box.Dialogs().Records().empty());

  w.Link().EndTransfer();
  QVERIFY(w.Link().Idle);
  // A single Yes answers the audio question, after which the close goes through.
  box.Dialogs().QueueYesNo(true);
  QVERIFY(w.close());
  QVERIFY(!w.isVisible());
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>{kQuestions[2]});
}

void MainWindowTest::guardAsksInTableOrder_data() {
  // In each row, unsaved lists the DataKind values to mark unsaved, and asked lists the kQuestions
  // indexes expected, in order.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QList<int>>("unsaved");  // DataKind values
  QTest::addColumn<QList<int>>("asked");    // indexes into kQuestions
  const int wp = int(DataKind::Waypoints), rt = int(DataKind::Route), au = int(DataKind::Audio),
            fl = int(DataKind::Flight), mp = int(DataKind::Map), as = int(DataKind::AirSpaces),
            cf = int(DataKind::Configuration), hl = int(DataKind::Help);
  QTest::newRow("all, every kind unsaved")
      << "all" << QList<int>{wp, rt, au, fl, mp, as, cf, hl} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
  // The flags are set in configuration, help, flight order, yet the questions come out as 5, 6, 7.
  // The order comes from the question table, not from the flags.
  QTest::newRow("all, flags in storage order differ from question order")
      << "all" << QList<int>{cf, hl, fl} << QList<int>{5, 6, 7};
  QTest::newRow("route only asks route") << "route" << QList<int>{wp, rt} << QList<int>{1};
  // A kind that is saved, or a kind not in the table, asks nothing even when other kinds are
  // unsaved.
  QTest::newRow("saved kind asks nothing") << "map" << QList<int>{wp, rt} << QList<int>{};
  QTest::newRow("nothing unsaved") << "all" << QList<int>{} << QList<int>{};
  QTest::newRow("unknown kind") << "tracks" << QList<int>{wp, fl} << QList<int>{};
}

void MainWindowTest::guardAsksInTableOrder() {
  QFETCH(QString, kind);
  QFETCH(QList<int>, unsaved);
  QFETCH(QList<int>, asked);
  // Maps each question index to the tab shown for it, in the same order as kQuestions.
  static const TabIndex kTabOfQuestion[] = {
      TabIndex::Waypoints, TabIndex::Routes,  TabIndex::Audio, TabIndex::Maps,
      TabIndex::AirSpaces, TabIndex::Flights, TabIndex::Helps, TabIndex::Configuration};
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  for (int k : unsaved) w.State().SavedFlags[std::size_t(k)] = false;
  // Keeps a copy of the flags to compare with after the guard runs.
  const auto flags = w.State().SavedFlags;

  // Yes to everything: each question's tab is shown before the next question.
  std::vector<int> tabAtQuestion;
  box.Dialogs().OnShow = [&](const DialogRecord&) { tabAtQuestion.push_back(box.CurrentTab()); };
  // Queues one Yes per expected question. Unexpected() being empty at the end shows that no extra
  // dialog appeared.
  for (int i = 0; i < asked.size(); ++i) box.Dialogs().QueueYesNo(true);
  QVERIFY(w.CheckDiscardChanges(kind.toStdString()));

  std::vector<std::string> expected;
  for (int q : asked) expected.push_back(kQuestions[q]);
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question), expected);
  // After a Yes, the guard shows that question's tab before the next question. For the row asking
  // 5, 6, 7, question 6 appears on Flights and question 7 on Helps. The first question appears on
  // whatever tab was current.
  for (int i = 1; i < asked.size(); ++i)
    QCOMPARE(tabAtQuestion[std::size_t(i)], int(kTabOfQuestion[asked[i - 1]]));
  // The last question's tab stays shown afterwards, Configuration in that row.
  if (!asked.isEmpty()) QCOMPARE(box.CurrentTab(), int(kTabOfQuestion[asked.back()]));
  QVERIFY(w.State().SavedFlags == flags);  // Yes leaves the flags as they were
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void MainWindowTest::closeAsksAudioThenConfiguration() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  w.State().Saved(DataKind::Audio) = false;
  w.State().Saved(DataKind::Configuration) = false;
  std::vector<int> tabAtQuestion;
  box.Dialogs().OnShow = [&](const DialogRecord&) { tabAtQuestion.push_back(box.CurrentTab()); };

  box.Dialogs().QueueYesNo(true);
  box.Dialogs().QueueYesNo(false);
  // A Yes to audio and a No to configuration refuse the close. The tab is left on Audio, because
  // after a No the configuration tab is not shown, and the audio flag stays unsaved.
  QVERIFY(!w.close());
  QVERIFY(w.isVisible());
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           (std::vector<std::string>{kQuestions[2], kQuestions[7]}));
  QCOMPARE(tabAtQuestion, (std::vector<int>{int(TabIndex::Flights), int(TabIndex::Audio)}));
  QCOMPARE(box.CurrentTab(), int(TabIndex::Audio));
  QVERIFY(!w.State().Saved(DataKind::Audio));

  // A No on the first question asks nothing more.
  box.Dialogs().Clear();
  box.Dialogs().QueueYesNo(false);
  QVERIFY(!w.close());
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>{kQuestions[2]});

  // With two Yes answers the close succeeds. AllAnswersUsed shows that both questions were asked
  // again.
  box.Dialogs().Clear();
  box.Dialogs().QueueYesNo(true);
  box.Dialogs().QueueYesNo(true);
  QVERIFY(w.close());
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void MainWindowTest::closeWithNothingUnsavedAsksNothing() {
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow();
  QVERIFY(w.close());
  QVERIFY(box.Dialogs().Records().empty());
}

void MainWindowTest::defaultFileName_data() {
  QTest::addColumn<QString>("prefix");
  // The columns give the prefix, the flight start, and the expected name: prefix, a dash, year,
  // month and day as eight digits, a dash, then hours and minutes.
  QTest::addColumn<qint64>("flightStart");  // seconds since 1899-12-30
  QTest::addColumn<QString>("expected");
  const qint64 flight = DateTime::FromParts(2015, 7, 21, 10, 5, 33).Seconds();
  // WP and PK names take the clock and ignore the flight start. The clock's 59 seconds are
  // dropped, not rounded, so the minutes stay at 05.
  QTest::newRow("waypoints take the clock") << "WP" << flight << "WP-20261210-2105";
  QTest::newRow("packages take the clock") << "PK" << qint64(0) << "PK-20261210-2105";
  QTest::newRow("flight takes its start") << "FL" << flight << "FL-20150721-1005";
  // A zero flight start is the epoch itself, which gives midnight on the epoch day.
  QTest::newRow("no flight loaded yet") << "FL" << qint64(0) << "FL-18991230-0000";
}

void MainWindowTest::defaultFileName() {
  QFETCH(QString, prefix);
  QFETCH(qint64, flightStart);
  QFETCH(QString, expected);
  WindowSandbox box;
  sky::app::TSMain& w = box.CreateWindow(false);
  // A fixed clock replaces Now so the expected names do not depend on when the test runs.
  w.Now = [] { return DateTime::FromParts(2026, 12, 10, 21, 5, 59); };
  // Sets the flight start from the row's seconds value.
  w.State().FlightStart = DateTime::FromSeconds(flightStart);
  QCOMPARE(QString::fromStdString(w.DefaultFileName(prefix.toStdString())), expected);
}

// Because Q_OBJECT is declared in this .cpp, the .moc include after this line supplies
// MainWindowTest's meta-object code.
SKYBENCH_WINDOW_TEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
