// The transfer scope: every way out of a transfer ends it (port closed, idle,
// buttons enabled) and re-enables the tab's controls exactly once.
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "app/MainWindow.h"
#include "app/TabPage.h"
#include "app/TransferScope.h"
#include "support/WindowSandbox.h"
#include "tests/support/RecordingLinkView.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/VyrSim.h"

using sky::app::TransferScope;
using sky::test::WindowSandbox;

namespace {

// Counts every occurrence of part, including overlapping ones, because each search resumes one
// character after the last match; "aaa" searched for "aa" gives 2.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A tab with one button whose handler fails.
class ProbeTab : public sky::app::TabPage {
 public:
  // The button is parented to the tab, so Qt deletes it with the tab. boundHandlerLogsWhatItThrows
  // relies on a throw from the handler bound here being logged, not escaping the click.
  explicit ProbeTab(sky::app::TabContext& context) : TabPage(context) {
    button = new QPushButton("Go", this);
    Bind(button, &ProbeTab::goClick);
  }
  // Only re-enabling calls are counted, so restored measures restores and ignores the disabling
  // call in goClick.
  void SetControlsEnabled(bool enabled) override {
    button->setEnabled(enabled);
    if (enabled) ++restored;
  }
  // The handler disables the controls and connects. On success it throws, so the scope is
  // destroyed during unwinding; on a failed connection it returns early. Either way the scope must
  // end the transfer and re-enable the controls.
  void goClick() {
    TransferScope t = BeginTransfer();
    SetControlsEnabled(false);
    if (!t.Connect()) return;
    throw std::runtime_error("reply is not hexadecimal");
  }
  QPushButton* button;
  int restored = 0;
};

}  // namespace

class TransferScopeTest : public QObject {
  Q_OBJECT

 private slots:
  void successEndsTheTransferOnce();
  void exceptionInRunIsLoggedBeforeTheEnd();
  void exceptionWithoutRunStillEnds();
  void failedConnectionOnlyRestores();
  void twoConnectionsInOneScope();
  void exceptionInsideTheConnectionStillEnds();
  void boundHandlerLogsWhatItThrows();
};

// With the simulator's device path set, Run succeeds. The restore callback waits for the scope's
// destruction (0 inside, 1 after), and one " Kbytes transferred" line marks exactly one end.
void TransferScopeTest::successEndsTheTransferOnce() {
  WindowSandbox box;
  const std::string device = box.StartSimulator().DevicePath();
  sky::app::TSMain& w = box.CreateWindow();
  w.Link().ComPort = device;
  int restored = 0;
  {
    TransferScope t(
        w.Link(), [&](const std::string& l) { w.Log(l); }, [&] { ++restored; });
    QVERIFY(t.Run([&] {
      QVERIFY(t.Connect());
      QVERIFY(!w.Link().Idle);
      QVERIFY(w.Link().Port().IsOpen());
    }));
    QCOMPARE(restored, 0);
  }
  QCOMPARE(restored, 1);
  QVERIFY(w.Link().Idle);
  QVERIFY(!w.Link().Port().IsOpen());
  QCOMPARE(Count(box.LogText(), " Kbytes transferred"), 1);
  QVERIFY(w.findChild<QPushButton*>("pncom")->isEnabled());
}

void TransferScopeTest::exceptionInRunIsLoggedBeforeTheEnd() {
  WindowSandbox box;
  const std::string device = box.StartSimulator().DevicePath();
  sky::app::TSMain& w = box.CreateWindow();
  w.Link().ComPort = device;
  int restored = 0;
  {
    TransferScope t(
        w.Link(), [&](const std::string& l) { w.Log(l); }, [&] { ++restored; });
    // Run catches the exception and returns false. The transfer is already idle inside the scope,
    // and the error line is logged before the transfer summary.
    const bool ok = t.Run([&] {
      if (!t.Connect()) return;
      throw std::runtime_error("reply is not hexadecimal");
    });
    QVERIFY(!ok);
    QVERIFY(w.Link().Idle);  // ended at once, before the scope goes
  }
  QCOMPARE(restored, 1);
  QVERIFY(!w.Link().Port().IsOpen());
  const std::string log = box.LogText();
  const std::size_t error = log.find("Error: reply is not hexadecimal");
  QVERIFY(error != std::string::npos);
  QVERIFY(error < log.find(" Kbytes transferred"));
  QCOMPARE(Count(log, " Kbytes transferred"), 1);
}

// Without Run the exception leaves the try block. Destroying the scope during unwinding still ends
// the transfer once and re-enables the window's buttons.
void TransferScopeTest::exceptionWithoutRunStillEnds() {
  WindowSandbox box;
  const std::string device = box.StartSimulator().DevicePath();
  sky::app::TSMain& w = box.CreateWindow();
  w.Link().ComPort = device;
  int restored = 0;
  bool caught = false;
  try {
    TransferScope t(
        w.Link(), [&](const std::string& l) { w.Log(l); }, [&] { ++restored; });
    QVERIFY(t.Connect());
    throw std::runtime_error("decoder failed");
  } catch (const std::runtime_error&) {
    caught = true;
  }
  QVERIFY(caught);
  QCOMPARE(restored, 1);
  QVERIFY(w.Link().Idle);
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.findChild<QPushButton*>("pnoptions")->isEnabled());
}

// With no simulator the device search fails. Connect and Connected are both false, yet the restore
// runs once and exactly one summary line is logged.
void TransferScopeTest::failedConnectionOnlyRestores() {
  WindowSandbox box;  // no device at all: the search fails
  sky::app::TSMain& w = box.CreateWindow();
  int restored = 0;
  {
    TransferScope t(
        w.Link(), [&](const std::string& l) { w.Log(l); }, [&] { ++restored; });
    QVERIFY(!t.Connect());
    QVERIFY(!t.Connected());
  }
  QCOMPARE(restored, 1);
  QVERIFY(w.Link().Idle);
  const std::string log = box.LogText();
  QVERIFY(log.find("Device not found. Please verify the connection cable.") != std::string::npos);
  QCOMPARE(Count(log, " Kbytes transferred"), 1);  // the connection's own end only
}

void TransferScopeTest::twoConnectionsInOneScope() {
  WindowSandbox box;
  const std::string device = box.StartSimulator().DevicePath();
  sky::app::TSMain& w = box.CreateWindow();
  w.Link().ComPort = device;
  {
    // No restore callback is given, so the scope must work with an empty one. The second End must
    // do nothing, a second Connect must reopen the port, and the destructor ends that second
    // transfer, giving two summaries in all.
    TransferScope t(w.Link(), [&](const std::string& l) { w.Log(l); }, {});
    QVERIFY(t.Connect());
    t.End();
    QVERIFY(w.Link().Idle);
    t.End();  // nothing more
    QVERIFY(t.Connect());
    QVERIFY(!w.Link().Idle);
  }
  QVERIFY(w.Link().Idle);
  QCOMPARE(Count(box.LogText(), " Kbytes transferred"), 2);
}

// The link is built directly on a scripted port and recording view instead of a window. on_events
// throws only once the port is open, so the failure lands in the middle of the connection.
void TransferScopeTest::exceptionInsideTheConnectionStillEnds() {
  // Something throws while the connection is being made (here from the events
  // handled once the port is open): the transfer still ends.
  sky::test::TempDir dir;
  sky::test::ScriptedPort port;
  sky::IniFile settings;
  sky::test::RecordingLinkView view;
  sky::DeviceLink link(port, settings, view);
  link.ComPort = dir.Path() + "/ttyUSB0";
  view.on_events = [&] {
    if (port.IsOpen()) throw std::runtime_error("event handler failed");
  };
  int restored = 0;
  {
    TransferScope t(
        link, [&](const std::string& l) { view.AppendLog(l); }, [&] { ++restored; });
    QVERIFY(!t.Run([&] { t.Connect(); }));
  }
  QCOMPARE(restored, 1);
  QVERIFY(link.Idle);
  QVERIFY(!port.IsOpen());
  QVERIFY(view.port_buttons_enabled);
  // The error must be the second-to-last log line and the summary the last. The summary shows 0.00
  // because nothing was sent.
  QCOMPARE(view.log[view.log.size() - 2], std::string("Error: event handler failed"));
  QCOMPARE(view.log.back(), std::string("0.00 Kbytes transferred"));
}

// A real mouse click goes through the bound handler. Its exception must be logged, with the button
// re-enabled, one restore, the link idle and the port closed.
void TransferScopeTest::boundHandlerLogsWhatItThrows() {
  WindowSandbox box;
  const std::string device = box.StartSimulator().DevicePath();
  sky::app::TSMain& w = box.CreateWindow();
  w.Link().ComPort = device;
  ProbeTab tab(w.Context());
  QTest::mouseClick(tab.button, Qt::LeftButton);
  QVERIFY(box.LogText().find("Error: reply is not hexadecimal") != std::string::npos);
  QVERIFY(tab.button->isEnabled());
  QCOMPARE(tab.restored, 1);
  QVERIFY(w.Link().Idle);
  QVERIFY(!w.Link().Port().IsOpen());
}

SKYBENCH_WINDOW_TEST_MAIN(TransferScopeTest)
#include "test_transfer_scope.moc"
