// Text from outside files in the window: Latin-1 names shown as they read in
// the grids, the message boxes and the log, their bytes kept as they came;
// and refusals of a file with a huge field: a short message, shown at once,
// the list unchanged.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <string>

#include "app/AirSpacesTab.h"
#include "app/DialogService.h"
#include "app/MainWindow.h"
#include "app/WaypointsTab.h"
#include "data/FileIO.h"
#include "data/WaypointGrid.h"
#include "formats/AirspaceGrid.h"
#include "support/WindowSandbox.h"

using sky::app::TabIndex;
using sky::app::TSMain;
using sky::test::DialogRecord;
using sky::test::WindowSandbox;

namespace {

// Latin-1 bytes, as national OpenAir files are written.
const std::string kLatin1Name =
    "CTR BALE PARTIE FRAN\xE7"
    "AISE";
// The same name as the grid should display it: the Latin-1 byte decoded, written here in UTF-8.
const QString kShownName = QString::fromUtf8(
    "CTR BALE PARTIE FRAN\xC3\xA7"
    "AISE");
// U+FFFD. Finding it in shown text means some byte failed to decode.
const QChar kReplacement(0xFFFD);

// Two airspaces with CRLF line ends: a four-point polygon and a circle given by a centre and a
// radius. Both names hold Latin-1 bytes.
const std::string kOpenAir =
    "AC D\r\n"
    "AN " +
    kLatin1Name +
    "\r\n"
    "AL GND\r\n"
    "AH 3500 ft\r\n"
    "DP 47:36:00 N 007:31:00 E\r\n"
    "DP 47:36:00 N 007:34:00 E\r\n"
    "DP 47:33:00 N 007:34:00 E\r\n"
    "DP 47:33:00 N 007:31:00 E\r\n"
    "AC R\r\n"
    "AN ZONE \xC9TROITE \xE0 L'EST\r\n"
    "AL GND\r\n"
    "AH FL 65\r\n"
    "V X=47:30:00 N 007:40:00 E\r\n"
    "DC 2\r\n";

const std::string kCompeGpsHead = "G  WGS 84\nU  1\n";

// Writes the bytes under the sandbox root and returns the path, ready to be given as the file the
// user chose.
std::string Write(const WindowSandbox& box, const std::string& name, const std::string& bytes) {
  const std::string path = box.Root() + "/" + name;
  sky::WriteFileAtomic(path, bytes);
  return path;
}

QString ModelText(QTableView* view, int gridRow, int gridCol) {
  // Subtracts one from each grid number to get the model index, so grid row 1 reads model row 0.
  return view->model()->index(gridRow - 1, gridCol - 1).data().toString();
}

QString LogOf(TSMain& w) { return w.findChild<QPlainTextEdit*>("Memo1")->toPlainText(); }

// The real message boxes, with the file to open chosen as the user would
// have chosen it in the file dialog.
class MessageBoxDialogs : public sky::app::QtDialogService {
 public:
  // Answers the file dialog with the stored path and filter index and reports it as accepted.
  // Other dialogs come from QtDialogService.
  bool OpenFile(sky::app::FileDialogRequest& request) override {
    request.FileName = path;
    request.FilterIndex = filterIndex;
    return true;
  }
  std::string path;
  int filterIndex = 1;
};

// Answers the real message boxes while it lives: questions with Yes, and
// the first message with OK, recording its text and when it showed.
class MessageWatch {
 public:
  // Polls every 10 ms for the active modal message box. The timer fires inside the box's own modal
  // event loop, so the box is answered while it blocks the load.
  MessageWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      // A box with a Yes button counts as a question. It is answered and not recorded.
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        yes->click();
        return;
      }
      // Only the first message is recorded, with its time since StartClock. Later messages are
      // just closed.
      if (afterMs < 0) {
        text = box->text();
        afterMs = clock_.elapsed();
      }
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start(10);
  }
  void StartClock() { clock_.start(); }

  QString text;
  // -1 means no message has been seen since the watch was made.
  qint64 afterMs = -1;

 private:
  // The timer is a member, so polling stops when the watch is destroyed.
  QTimer timer_;
  QElapsedTimer clock_;
};

// Loads a CompeGPS or GPSDump waypoint file.
void LoadWaypoints(TSMain& w, MessageBoxDialogs& dialogs, const std::string& path,
                   MessageWatch* watch = nullptr) {
  dialogs.path = path;
  dialogs.filterIndex = 2;
  // The clock starts just before the click, so afterMs covers reading and parsing the file.
  if (watch != nullptr) watch->StartClock();
  w.Waypoints()->findChild<QPushButton*>("pnWpLoad")->click();
}

// The main window with the real message boxes, on the Waypoints tab.
struct MessageBoxWindow {
  MessageBoxWindow() {
    // The window is shown and on the Waypoints tab before any load.
    w.show();
    w.ShowTab(TabIndex::Waypoints);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    return ::Write(box, name, bytes);
  }
  void LoadWaypoints(const std::string& path, MessageWatch* watch = nullptr) {
    ::LoadWaypoints(w, dialogs, path, watch);
  }

  WindowSandbox box;
  MessageBoxDialogs dialogs;
  // w is given the address of dialogs, which is declared earlier, so dialogs is built before w and
  // destroyed after it.
  TSMain w{&dialogs};
};

}  // namespace

class OutsideTextTest : public QObject {
  Q_OBJECT

 private slots:
  void latin1AirspaceNamesShownAsTheyReadAndStoredAsTheyCame();
  void waypointEditorKeepsLatin1BytesLeftAsShown();
  void refusalQuotingTheDegreeByteShowsIt();
  void hugeFieldRefusedAtOnceWithAShortMessage();
};

void OutsideTextTest::latin1AirspaceNamesShownAsTheyReadAndStoredAsTheyCame() {
  WindowSandbox box;
  TSMain& w = box.CreateWindow();
  w.ShowTab(TabIndex::AirSpaces);
  // Queues the written file as the answer to the next file dialog, with filter index 2.
  box.Dialogs().QueueFile(Write(box, "national.txt", kOpenAir), 2);
  w.AirSpaces()->findChild<QPushButton*>("pnasload")->click();
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Warning).empty());

  QTableView* view = w.AirSpaces()->GridView();
  QCOMPARE(view->model()->rowCount(), 2);
  QCOMPARE(ModelText(view, 1, sky::ascol::kName), kShownName);
  QCOMPARE(ModelText(view, 2, sky::ascol::kName),
           QString::fromUtf8("ZONE \xC3\x89TROITE \xC3\xA0 L'EST"));
  for (int row = 1; row <= 2; ++row)
    QVERIFY(!ModelText(view, row, sky::ascol::kName).contains(kReplacement));
  // The grid keeps the bytes of the file.
  QCOMPARE(w.AirSpaces()->Grid().Cell(sky::ascol::kName, 1), kLatin1Name);

  const std::string kxs = box.Root() + "/national.kxs";
  box.Dialogs().QueueFile(kxs, 1);
  w.AirSpaces()->findChild<QPushButton*>("pnassave")->click();
  const std::string saved = sky::ReadWholeFile(kxs);
  QVERIFY(saved.find(kLatin1Name) != std::string::npos);
  // The UTF-8 form must be absent, so the save did not re-encode what the grid displays.
  QVERIFY(saved.find("FRAN\xC3\xA7") == std::string::npos);
  QVERIFY(saved.find("\xC9TROITE \xE0 L'EST") != std::string::npos);
}

void OutsideTextTest::waypointEditorKeepsLatin1BytesLeftAsShown() {
  WindowSandbox box;
  TSMain& w = box.CreateWindow();
  w.ShowTab(TabIndex::Waypoints);
  // A name and comment with Latin-1 bytes. The coordinates carry the degree byte the format uses.
  const std::string name = "GAR\xC7ON", comment = "caf\xE9 cr\xE8me";
  box.Dialogs().QueueFile(Write(box, "latin1.wpt",
                                kCompeGpsHead + "W  " + name + " A 45.5\xBAN 7.25\xBA" +
                                    "E 01-MAR-00 00:00:00 1200.000000 " + comment + "\n"),
                          2);
  w.Waypoints()->findChild<QPushButton*>("pnWpLoad")->click();
  QCOMPARE(w.Waypoints()->Grid().Cell(sky::wpcol::kName, 1), name);
  QCOMPARE(ModelText(w.Waypoints()->GridView(), 1, sky::wpcol::kName),
           QString::fromUtf8("GAR\xC3\x87ON"));

  QString shownName, shownComment;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    shownName = d.findChild<QLineEdit*>("edwpnome")->text();
    shownComment = d.findChild<QLineEdit*>("edwpnote")->text();
    // Update is clicked with nothing edited, so the cells must keep their bytes.
    d.findChild<QPushButton*>("pnWpUpdate")->click();
    return d.result();
  });
  w.Waypoints()->findChild<QPushButton*>("pnWpEdit")->click();
  QCOMPARE(shownName, QString::fromUtf8("GAR\xC3\x87ON"));
  QCOMPARE(shownComment, QString::fromUtf8("caf\xC3\xA9 cr\xC3\xA8me"));
  QCOMPARE(w.Waypoints()->Grid().Cell(sky::wpcol::kName, 1), name);
  QCOMPARE(w.Waypoints()->Grid().Cell(sky::wpcol::kComment, 1), comment);
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void OutsideTextTest::refusalQuotingTheDegreeByteShowsIt() {
  MessageBoxWindow window;
  TSMain& w = window.w;
  // A latitude of 90.5 is out of range, so the load is refused with a message that quotes the
  // field.
  const std::string path = window.Write("over90.wpt", kCompeGpsHead +
                                                          "W  BAD A 90.5\xBAN 2.0\xBA"
                                                          "E 01-MAR-00 00:00:00 5.000000 c\n");
  MessageWatch shown;
  window.LoadWaypoints(path, &shown);
  // The quoted field shows the degree byte decoded, written here in UTF-8, and not replaced.
  QVERIFY2(shown.text.contains(QString::fromUtf8("\"90.5\xC2\xBAN\"")), qPrintable(shown.text));
  QVERIFY2(!shown.text.contains(kReplacement), qPrintable(shown.text));
  QVERIFY(!LogOf(w).contains(kReplacement));
}

void OutsideTextTest::hugeFieldRefusedAtOnceWithAShortMessage() {
  MessageBoxWindow window;
  TSMain& w = window.w;
  const std::string kept = window.Write("kept.wpt", kCompeGpsHead +
                                                        "W  KEEP A 45.5\xBAN 7.25\xBA"
                                                        "E 01-MAR-00 00:00:00 1200.000000 kept\n");
  {
    // Scoped so this watch stops before the next one starts. It checks that the valid file loads
    // without any message.
    MessageWatch questions;
    window.LoadWaypoints(kept);
    QCOMPARE(questions.afterMs, qint64(-1));
  }
  // A copy, because after below refers to the live grid.
  const sky::StringGrid before = w.Waypoints()->Grid();
  QCOMPARE(before.Cell(1, 1), std::string("KEEP"));

  const std::string huge =
      window.Write("huge.wpt", kCompeGpsHead + "W  BIG A 4" + std::string(1'000'000, '5') +
                                   "x\xBAN 7.25\xBA"
                                   "E 01-MAR-00 00:00:00 1200.000000 c\n");
  MessageWatch shown;
  window.LoadWaypoints(huge, &shown);
  QVERIFY2(shown.afterMs >= 0 && shown.afterMs < 1000, qPrintable(QString::number(shown.afterMs)));
  QVERIFY2(shown.text.size() < 300, qPrintable(shown.text.left(400)));
  QVERIFY(shown.text.contains("line 3"));
  // The field is quoted cut to 40 characters, "4" plus 39 '5's, followed by "...".
  QVERIFY(shown.text.contains("\"4" + QString(39, '5') + "...\""));

  const sky::StringGrid& after = w.Waypoints()->Grid();
  QCOMPARE(after.RowCount(), before.RowCount());
  for (int row = 0; row < before.RowCount(); ++row)
    for (int col = 0; col < before.ColCount(); ++col)
      QCOMPARE(after.Cell(col, row), before.Cell(col, row));
  // No log line grows past 1003 characters, so the huge field is never logged whole.
  for (const QString& line : LogOf(w).split('\n')) QVERIFY(line.size() <= 1003);
}

SKYBENCH_WINDOW_TEST_MAIN(OutsideTextTest)

#include "test_outside_text.moc"
