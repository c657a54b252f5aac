// The Audio tab: the tone table in its grid, the row editor and the saved
// flag, the audio file and the Excel workbook, and the downloads and uploads
// of the two user tables against the instrument simulator.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AudioTab.h"
#include "app/MainWindow.h"
#include "data/FileIO.h"
#include "formats/XlsBiff5Writer.h"
#include "formats/XlsWorkbook.h"
#include "protocol/DeviceLink.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/NumberText.h"
#include "tests/support/XlsTestFiles.h"

using sky::StringGrid;
using sky::app::AudioTab;
using sky::app::DataKind;
using sky::app::TSMain;
using sky::test::DialogRecord;
using sky::test::HeardName;
using sky::test::VyrSimOptions;
using sky::test::WindowSandbox;

namespace {

constexpr std::size_t kImage = 1446;
// One row per tenth of a metre per second from -12.0 to +12.0 m/s: 120 rows below zero, 120 above,
// and zero itself.
constexpr int kRows = 241;

// Object names of the tab's five buttons, in the order tabLayout pairs them with its captions;
// ControlsEnabled requires every one to be enabled.
const char* const kButtons[] = {"pnAuLoad", "pnAuSave", "pnAuUpload", "pnAuDownload", "pnAuUpdate"};
// The question that both a download and a load ask while the table is unsaved; dialog texts are
// compared with it character for character.
const char* const kQuestion = "Current audio file is new. Do you want discart changes?";

// One climb rate's values as the instrument stores them.
using Record = std::array<std::uint16_t, 3>;
using Table = std::vector<Record>;

AudioTab& Tab(TSMain& w) { return *w.Audio(); }

template <class T>
T* Child(QWidget& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  // The child is looked up by object name anywhere below the parent. If it is missing, qFatal
  // stops the run at once, so a renamed widget gives a clear failure instead of a null
  // dereference.
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

QPushButton* Button(TSMain& w, const char* name) { return Child<QPushButton>(Tab(w), name); }
QSpinBox* Spin(TSMain& w, const char* name) { return Child<QSpinBox>(Tab(w), name); }
// lbValue is the label that shows the climb rate of the selected row.
QString ValueText(TSMain& w) { return Child<QLabel>(Tab(w), "lbValue")->text(); }

// The factory table, worked out here from its rules: key frequencies at the
// whole climb rates with the steps between them cut to whole hertz, 300 ms
// on, and the off time by climb rate in tenths.
Table FactoryTable() {
  // Entry i is the whole rate i - 12 m/s, so keys[12] is 0 m/s and keys[24] is +12 m/s.
  const int keys[25] = {308, 311, 313, 316, 321, 325, 329, 338, 347, 357, 379, 446, 446,
                        521, 595, 658, 694, 735, 758, 781, 810, 828, 847, 866, 887};
  Table table;
  for (int t = -120; t <= 120; ++t) {
    // For example, t = 11 (+1.1 m/s) gives whole = 13 and k = 1.
    const int whole = (t + 120) / 10;  // index of the whole rate at or below t
    const int k = (t + 120) % 10;
    // Testing k first matters at t = 120: whole is 24 and k is 0, so keys[25], past the end, is
    // never read. Integer division does the cut to whole hertz: t = 1 gives 446 + (521 - 446) * 1
    // / 10 = 453.
    const int hertz = k == 0 ? keys[whole] : keys[whole] + (keys[whole + 1] - keys[whole]) * k / 10;
    int off = 30;
    // The off time is 0 at -1.0 m/s and below. It rises 30 per tenth to 300 at zero (t = -5 gives
    // 150), drops 7 per tenth to 230 at +1.0, then 5 per tenth to 30 at +5.0, and stays at 30
    // above that.
    if (t <= -10)
      off = 0;
    else if (t <= 0)
      off = 30 * (t + 10);
    else if (t <= 10)
      off = 300 - 7 * t;
    else if (t <= 50)
      off = 230 - 5 * (t - 10);
    // The on time is 300 in every record.
    table.push_back({std::uint16_t(hertz), 300, std::uint16_t(off)});
  }
  return table;
}

// The table a test file holds: values all over the 16 bits, the first
// record erased (all FF) and the last one with the 16-bit extremes.
Table VariedTable() {
  Table table;
  // Hertz spans 245 to 3000, on 0 to 1000 and off 1000 down to 0, which are the spin edits' whole
  // ranges; i = 3 gives 278, 21 and 991.
  for (int i = 0; i < kRows; ++i)
    table.push_back({std::uint16_t(245 + (i * 11) % 2756), std::uint16_t((i * 7) % 1001),
                     std::uint16_t(1000 - (i * 3) % 1001)});
  // Shown turns each 0xFFFF into -1; the download test expects -1 in all three columns of the
  // first row.
  table.front() = {0xFFFF, 0xFFFF, 0xFFFF};
  // These show as -1, -32768 and 32767: the top of the unsigned range, then the bottom and top of
  // the signed one.
  table.back() = {65535, 32768, 32767};
  return table;
}

std::string ImageOf(const Table& table) {
  std::string bytes;
  for (const Record& r : table)
    for (std::uint16_t v : r) {
      // Low byte first: 300, which is 0x012C, is written as 0x2C and then 0x01.
      bytes += char(v & 0xFF);
      bytes += char(v >> 8);
    }
  return bytes;
}

Table TableOf(const std::string& image) {
  Table table;
  // Exactly kRows records are read, so the image must hold at least kImage bytes; any bytes beyond
  // that, such as the rest of a flash page, are ignored.
  for (std::size_t i = 0; i < kRows; ++i) {
    Record r{};
    for (std::size_t f = 0; f < 3; ++f) {
      const std::size_t at = i * 6 + f * 2;
      // The casts to unsigned char stop a byte of 0x80 or more from sign-extending before the OR,
      // which would set the upper bits.
      r[f] = std::uint16_t(static_cast<unsigned char>(image[at]) |
                           static_cast<unsigned char>(image[at + 1]) << 8);
    }
    table.push_back(r);
  }
  return table;
}

// A value as the table shows it: the 16 bits read as a signed number.
std::string Shown(std::uint16_t v) { return std::to_string(v >= 32768 ? int(v) - 65536 : int(v)); }

// The climb rate text of grid row r, worked out on its own: -12.00 ... 00.00 ... +12.00.
std::string RateText(int row) {
  // Grid row 1 is -120 tenths and row 121 is zero; row 131 gives t = 10, printed as "+01.00".
  const int t = row - 121;  // tenths
  char text[16];
  // %02d pads the whole part to two digits and a literal 0 follows the tenth, so two decimals
  // always show; zero gets no sign.
  std::snprintf(text, sizeof text, "%s%02d.%d0",
                t < 0   ? "-"
                : t > 0 ? "+"
                        : "",
                std::abs(t) / 10, std::abs(t) % 10);
  return text;
}

// The grid's values as texts, row by row (rows 1 to 241, columns 1 to 3).
std::vector<std::array<std::string, 3>> Cells(TSMain& w) {
  const StringGrid& grid = Tab(w).Grid();
  std::vector<std::array<std::string, 3>> cells;
  // Row 0 is the header, whose column 0 reads "m/s", and column 0 of the other rows holds the rate
  // text, so only columns 1 to 3 are values. Cell takes the column first, then the row.
  for (int r = 1; r < grid.RowCount(); ++r)
    cells.push_back({grid.Cell(1, r), grid.Cell(2, r), grid.Cell(3, r)});
  return cells;
}

std::vector<std::array<std::string, 3>> CellsOf(const Table& table) {
  std::vector<std::array<std::string, 3>> cells;
  // Same order as Cells: index 130 is grid row 131.
  for (const Record& r : table) cells.push_back({Shown(r[0]), Shown(r[1]), Shown(r[2])});
  return cells;
}

// The window, shown, with the Audio tab in front.
TSMain& Open(WindowSandbox& box) {
  TSMain& w = box.CreateWindow();
  w.ShowTab(sky::app::TabIndex::Audio);
  // Processing events lets the show and the tab switch settle, so widths, layout and the first
  // selection exist before any test reads them.
  QCoreApplication::processEvents();
  return w;
}

// True only if all five buttons and the three row editor spins are enabled.
bool ControlsEnabled(TSMain& w) {
  for (const char* name : kButtons)
    if (!Button(w, name)->isEnabled()) return false;
  for (const char* name : {"spHertz", "spTOn", "spTOff"})
    if (!Spin(w, name)->isEnabled()) return false;
  return true;
}

// Clicks grid row r (1 to 241) of the view as the user does.
void ClickRow(TSMain& w, int row) {
  QTableView* view = Tab(w).GridView();
  // The model has no header row, so grid row r is model row r - 1.
  const QModelIndex index = view->model()->index(row - 1, 0);
  // Scrolling comes first because the rectangle of a row outside the viewport lies outside it, and
  // the click would miss.
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

std::vector<int> ViewSelection(TSMain& w) {
  std::vector<int> rows;
  for (const QModelIndex& i : Tab(w).GridView()->selectionModel()->selectedRows())
    rows.push_back(i.row() + 1);
  return rows;
}

void TypeSpin(TSMain& w, const char* name, int value) {
  QSpinBox* s = Spin(w, name);
  s->setFocus();
  // Selecting all makes the typed digits replace the old value instead of adding to it.
  s->selectAll();
  QTest::keyClicks(s, QString::number(value));
  // Commits the typed text to value() without waiting for focus to leave the spin.
  s->interpretText();
}

// The row editor: the values into grid row r.
void EditRow(TSMain& w, int row, int hertz, int on, int off) {
  ClickRow(w, row);
  TypeSpin(w, "spHertz", hertz);
  TypeSpin(w, "spTOn", on);
  TypeSpin(w, "spTOff", off);
  // The grid changes only when Update is clicked; the row editor test relies on typed but unsent
  // values being dropped.
  Button(w, "pnAuUpdate")->click();
}

std::string WriteFile(WindowSandbox& box, const std::string& name, const std::string& bytes) {
  const std::string path = box.Root() + "/" + name;
  sky::WriteFileAtomic(path, bytes);
  return path;
}

void Load(WindowSandbox& box, const std::string& path, int filter) {
  // The answer is queued before the click because the file dialog opens during the click. Filter 1
  // is the .kxa filter and 2 the Excel one, in the order the save dialog lists them.
  box.Dialogs().QueueFile(path, filter);
  Button(box.Window(), "pnAuLoad")->click();
}

// Answers the next slot dialog with the slot (OK), or Cancel / Escape.
void ChooseSlot(WindowSandbox& box, int slot, bool escape = false) {
  box.Dialogs().QueueDialog([slot, escape](QDialog& d) {
    // Slot 0 is User 1 and slot 1 is User 2; the download test reads flash page 232 + slot.
    if (slot >= 0) {
      Child<QComboBox>(d, "cbAudio")->setCurrentIndex(slot);
      Child<QPushButton>(d, "pnOK")->click();
    } else {
      // User 2 is picked before cancelling, so a test can see that the cancel leaves AudioSlot at
      // -1 rather than taking the choice on screen.
      Child<QComboBox>(d, "cbAudio")->setCurrentIndex(1);
      if (escape)
        d.reject();
      else
        Child<QPushButton>(d, "pnCancel")->click();
    }
    // The dialog's result code goes back to the sandbox as the answer.
    return d.result();
  });
}

// The memory reads and writes the simulator received.
struct MemoryCall {
  std::string name;
  int type, page, offset, count;
  // Empty for reads.
  std::string data;  // writes: the bytes
};
std::vector<MemoryCall> MemoryCalls(const std::vector<std::string>& sentences) {
  std::vector<MemoryCall> calls;
  for (const std::string& s : sentences) {
    const sky::NMEADataArray f = sky::SplitSentence(s);
    // Reads carry type, page, offset and count; writes add the bytes as hex in field 5. Any other
    // sentence, such as those that identify the instrument, is dropped.
    if (f[0] == "PKXFRMM")
      calls.push_back(
          {f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), {}});
    if (f[0] == "PKXFWMM")
      calls.push_back({f[0], std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]),
                       sky::HexToString(f[5])});
  }
  return calls;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// Each test builds its own sandbox and window, so no state carries over from one test to the next.
class AudioTabTest : public QObject {
  Q_OBJECT

 private slots:
  void tabLayout();
  void startsWithTheFactoryTable();
  void rowEditorShowsAndUpdatesOneRow();
  void climbRateIsHeardAsShown();
  void uploadToUser2ThenDownloadIt_data();
  void uploadToUser2ThenDownloadIt();
  void downloadShowsEitherUserTable_data();
  void downloadShowsEitherUserTable();
  void failedTransferKeepsTheTable_data();
  void failedTransferKeepsTheTable();
  void cancelledSlotDialogDoesNothing_data();
  void cancelledSlotDialogDoesNothing();
  void uploadRefusedBeforeConnecting();
  void noInstrumentEndsQuietly();
  void saveThenLoadAudioFile();
  void saveThenLoadExcel();
  void refusedFileKeepsTheTable_data();
  void refusedFileKeepsTheTable();
  void anotherProgramsWorkbookIsRefused();
  void failedSaveKeepsTheFlag();
};

void AudioTabTest::tabLayout() {
  WindowSandbox box;
  TSMain& w = Open(box);
  const char* captions[] = {"Load from file", "Save to file", "Upload to Vyr", "Download from Vyr",
                            "Update"};
  for (int i = 0; i < 5; ++i) {
    QPushButton* button = Button(w, kButtons[i]);
    QCOMPARE(button->text(), QString(captions[i]));
    QCOMPARE(button->accessibleName(), QString(captions[i]));
    // Each caption must fit inside its button.
    QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
  }
  const struct {
    const char* name;
    const char* label;
    int min, max;
  } spins[] = {{"spHertz", "Hertz", 245, 3000},
               {"spTOn", "T On ms", 0, 1000},
               {"spTOff", "T Off ms", 0, 1000}};
  for (const auto& s : spins) {
    QSpinBox* spin = Spin(w, s.name);
    QCOMPARE(spin->minimum(), s.min);
    QCOMPARE(spin->maximum(), s.max);
    QCOMPARE(spin->accessibleName(), QString(s.label));
    bool labelled = false;
    for (QLabel* label : Tab(w).findChildren<QLabel*>())
      labelled |= label->buddy() == spin && label->text() == s.label;
    QVERIFY2(labelled, s.name);
  }
  QCOMPARE(Child<QLabel>(Tab(w), "lbms")->text(), QString("m/s"));
  // The climb rate is heard as it reads; its caption is its description.
  QLabel* value = Child<QLabel>(Tab(w), "lbValue");
  QCOMPARE(value->accessibleDescription(), QString("Climb rate"));
  QVERIFY(ControlsEnabled(w));

  QTableView* view = Tab(w).GridView();
  QCOMPARE(view->objectName(), QString("grau"));
  QCOMPARE(view->accessibleName(), QString("Audio table"));
  QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  QCOMPARE(view->model()->rowCount(), kRows);
  QCOMPARE(view->model()->columnCount(), 3);
  const char* titles[] = {"Hz", "TOn", "TOff"};
  for (int c = 0; c < 3; ++c)
    QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(), QString(titles[c]));
  // The corner cell of the header row.
  QCOMPARE(Tab(w).Grid().Cell(0, 0), std::string("m/s"));
  // The first row is selected and shown in the row editor.
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
  QCOMPARE(ValueText(w), QString("-12.00"));
  QCOMPARE(HeardName(value), QString("-12.00"));
  // Row 1 is -12.0 m/s: the factory table has 308 Hz and an off time of 0 there.
  QCOMPARE(Spin(w, "spHertz")->value(), 308);
  QCOMPARE(Spin(w, "spTOff")->value(), 0);
  // A fresh window starts with the audio table marked saved.
  QVERIFY(w.State().Saved(DataKind::Audio));
}

void AudioTabTest::startsWithTheFactoryTable() {
  WindowSandbox box;
  TSMain& w = Open(box);
  QCOMPARE(Cells(w), CellsOf(FactoryTable()));
  const StringGrid& grid = Tab(w).Grid();
  QAbstractItemModel* model = Tab(w).GridView()->model();
  for (int row = 1; row <= kRows; ++row) {
    QCOMPARE(grid.Cell(0, row), RateText(row));
    // The vertical header repeats column 0's rate text; model row = grid row - 1.
    QCOMPARE(model->headerData(row - 1, Qt::Vertical).toString().toStdString(), RateText(row));
  }
  // The rows the instrument's maker names, and what the view shows of them.
  const struct {
    int row;
    const char* rate;
    const char* values[3];
  } telling[] = {{1, "-12.00", {"308", "300", "0"}},     {111, "-01.00", {"446", "300", "0"}},
                 {116, "-00.50", {"446", "300", "150"}}, {121, "00.00", {"446", "300", "300"}},
                 {122, "+00.10", {"453", "300", "293"}}, {126, "+00.50", {"483", "300", "265"}},
                 {131, "+01.00", {"521", "300", "230"}}, {171, "+05.00", {"735", "300", "30"}},
                 {241, "+12.00", {"887", "300", "30"}}};
  for (const auto& t : telling) {
    QCOMPARE(grid.Cell(0, t.row), std::string(t.rate));
    for (int c = 0; c < 3; ++c)
      QCOMPARE(model->data(model->index(t.row - 1, c)).toString(), QString(t.values[c]));
  }
}

void AudioTabTest::rowEditorShowsAndUpdatesOneRow() {
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--audio", "demo"}});
  TSMain& w = Open(box);
  // Row 131 is +1.0 m/s, the key 521 Hz with an off time of 230.
  ClickRow(w, 131);
  QCOMPARE(ViewSelection(w), std::vector<int>({131}));
  QCOMPARE(ValueText(w), QString("+01.00"));
  QCOMPARE(Spin(w, "spHertz")->value(), 521);
  QCOMPARE(Spin(w, "spTOn")->value(), 300);
  QCOMPARE(Spin(w, "spTOff")->value(), 230);
  // The keyboard moves the selection; the editor follows.
  QTest::keyClick(Tab(w).GridView(), Qt::Key_Down);
  QCOMPARE(ValueText(w), QString("+01.10"));
  QCOMPARE(Spin(w, "spHertz")->value(), 528);  // 521 + (595 - 521) / 10, cut to whole hertz
  // 230 - 5 * (11 - 10) = 225.
  QCOMPARE(Spin(w, "spTOff")->value(), 225);
  QVERIFY(w.State().Saved(DataKind::Audio));

  // The new frequency goes into that row only and the table is unsaved.
  ClickRow(w, 131);
  TypeSpin(w, "spHertz", 600);
  Button(w, "pnAuUpdate")->click();
  std::vector<std::array<std::string, 3>> expected = CellsOf(FactoryTable());
  // Index 130 is grid row 131.
  expected[130][0] = "600";
  QCOMPARE(Cells(w), expected);
  QVERIFY(!w.State().Saved(DataKind::Audio));
  // Clicking the row again shows what it holds.
  TypeSpin(w, "spTOn", 999);
  ClickRow(w, 131);
  QCOMPARE(Spin(w, "spTOn")->value(), 300);
  QCOMPARE(Spin(w, "spHertz")->value(), 600);
  // The edges of the spin edits' ranges.
  EditRow(w, 2, 3000, 1000, 0);
  QCOMPARE(Cells(w)[1], (std::array<std::string, 3>{"3000", "1000", "0"}));

  // The next download and load ask the audio question; No leaves everything.
  w.Log("before");
  box.Dialogs().QueueYesNo(false);
  Button(w, "pnAuDownload")->click();
  box.Dialogs().QueueYesNo(false);
  Button(w, "pnAuLoad")->click();
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kQuestion, kQuestion}));
  // Answering No stops before the slot or file dialog opens.
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(2));  // no slot or file dialog
  QCOMPARE(box.LogText(), std::string("before"));
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  QCOMPARE(Cells(w)[130][0], std::string("600"));
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void AudioTabTest::climbRateIsHeardAsShown() {
  WindowSandbox box;
  TSMain& w = Open(box);
  QLabel* value = Child<QLabel>(Tab(w), "lbValue");
  // Rows picked by the mouse, then by the keyboard.
  for (int row : {131, 121, 100, 241}) {
    ClickRow(w, row);
    const QString shown = QString::fromStdString(RateText(row));
    QCOMPARE(value->text(), shown);
    QCOMPARE(HeardName(value), shown);
  }
  QTest::keyClick(Tab(w).GridView(), Qt::Key_Up);
  QCOMPARE(value->text(), QString::fromStdString(RateText(240)));
  QCOMPARE(HeardName(value), QString::fromStdString(RateText(240)));
}

void AudioTabTest::uploadToUser2ThenDownloadIt_data() {
  QTest::addColumn<QString>("eraseOn");
  // Runs once for each eraseOn setting of the simulator, with the same assertions for all three.
  for (const char* reading : {"offset0", "erase-write", "never"})
    QTest::newRow(reading) << QString(reading);
}

void AudioTabTest::uploadToUser2ThenDownloadIt() {
  QFETCH(QString, eraseOn);
  WindowSandbox box;
  VyrSimOptions options;
  options.eraseOn = eraseOn.toStdString();
  auto& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  // Page 232 is User 1; it is kept to check that writing User 2 leaves it alone.
  const std::string before232 = sim.FlashPage(232);
  // The flag is still saved here, so this load asks no question.
  Load(box, WriteFile(box, "varied.kxa", ImageOf(VariedTable())), 1);
  QCOMPARE(Cells(w), CellsOf(VariedTable()));
  EditRow(w, 131, 600, 250, 100);
  Table table = VariedTable();
  table[130] = {600, 250, 100};
  const std::string image = ImageOf(table);

  // Slot 1 is User 2, which is written to page 233.
  ChooseSlot(box, 1);
  Button(w, "pnAuUpload")->click();
  std::string log = box.LogText();
  // rfind at position 0 is a prefix check: the log must begin with this line.
  QVERIFY2(log.rfind("Audio 2 uploading...\n", 0) == 0, log.c_str());
  QVERIFY2(Contains(log, "Audio upload finished."), log.c_str());
  // AudioSlot keeps the chosen slot after the upload.
  QCOMPARE(int(w.State().AudioSlot), 1);

  // 13 sentences of 110 bytes at offsets 0, 110, ..., 1320, then 16 bytes at 1430.
  const std::vector<MemoryCall> writes = MemoryCalls(sim.ReceivedSentences());
  // 13 * 110 = 1430, and 1446 - 1430 = 16.
  QCOMPARE(writes.size(), std::size_t(14));
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const int count = i < 13 ? 110 : 16;
    QCOMPARE(writes[i].name, std::string("PKXFWMM"));
    QCOMPARE(writes[i].type, 1);
    QCOMPARE(writes[i].page, 233);
    // For example, i = 13 gives offset 1430.
    QCOMPARE(writes[i].offset, int(i * 110));
    QCOMPARE(writes[i].count, count);
    QCOMPARE(writes[i].data, image.substr(i * 110, std::size_t(count)));
  }
  // Only the first kImage bytes of the page hold the table.
  QCOMPARE(sim.FlashPage(233).substr(0, kImage), image);
  QCOMPARE(sim.FlashPage(232), before232);
  QVERIFY(!w.State().Saved(DataKind::Audio));  // an upload saves nothing
  QVERIFY(ControlsEnabled(w));

  // Another table, then User 2 again: the uploaded table comes back.
  box.Dialogs().QueueYesNo(true);
  Load(box, WriteFile(box, "factory.kxa", ImageOf(FactoryTable())), 1);
  QCOMPARE(Cells(w), CellsOf(FactoryTable()));
  box.Dialogs().QueueYesNo(true);
  ChooseSlot(box, 1);
  Button(w, "pnAuDownload")->click();
  log = box.LogText();
  // The prefix check shows that nothing from the earlier load remains in the log.
  QVERIFY2(log.rfind("User audio downloading...\n", 0) == 0, log.c_str());
  QVERIFY2(Contains(log, "Audio download finished."), log.c_str());
  QCOMPARE(Cells(w), CellsOf(table));
  const std::vector<MemoryCall> calls = MemoryCalls(sim.ReceivedSentences());
  // ReceivedSentences still holds the 14 upload writes; the download adds one read of the whole
  // image at offset 0.
  QCOMPARE(calls.size(), std::size_t(15));
  QCOMPARE(calls.back().name, std::string("PKXFRMM"));
  QCOMPARE(calls.back().type, 1);
  QCOMPARE(calls.back().page, 233);
  QCOMPARE(calls.back().offset, 0);
  QCOMPARE(calls.back().count, 1446);
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void AudioTabTest::downloadShowsEitherUserTable_data() {
  QTest::addColumn<int>("slot");
  QTest::newRow("User 1") << 0;
  QTest::newRow("User 2") << 1;
}

void AudioTabTest::downloadShowsEitherUserTable() {
  QFETCH(int, slot);
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--audio", "demo"}});
  TSMain& w = Open(box);
  // User 1 is page 232 and User 2 is page 233.
  const int page = 232 + slot;
  // The expected table is read straight from the simulator's flash.
  const Table table = TableOf(sim.FlashPage(page));
  // Row 121 is selected beforehand to check that the selection survives the download.
  ClickRow(w, 121);
  ChooseSlot(box, slot);
  Button(w, "pnAuDownload")->click();
  QVERIFY2(Contains(box.LogText(), "Audio download finished."), box.LogText().c_str());
  QCOMPARE(Cells(w), CellsOf(table));
  if (slot == 1) {
    // The erased first record and the extremes of the last, as the instrument holds them.
    QCOMPARE(Cells(w)[0], (std::array<std::string, 3>{"-1", "-1", "-1"}));
    QCOMPARE(Cells(w)[240], (std::array<std::string, 3>{"-1", "-32768", "32767"}));
    // Values beyond a spin edit's range show as the nearest it takes.
    ClickRow(w, 1);
    QCOMPARE(ValueText(w), QString("-12.00"));
    // 0xFFFF shows as -1, below the Hertz minimum of 245 and the T On minimum of 0, so both spins
    // clamp.
    QCOMPARE(Spin(w, "spHertz")->value(), 245);
    QCOMPARE(Spin(w, "spTOn")->value(), 0);
    // Back to row 121, so the checks below are the same for both slots.
    ClickRow(w, 121);
  }
  // The editor shows the row that stayed selected, with its new values.
  QCOMPARE(ViewSelection(w), std::vector<int>({121}));
  QCOMPARE(ValueText(w), QString("00.00"));
  // table[120] is grid row 121.
  QCOMPARE(Spin(w, "spTOn")->value(), int(table[120][1]));
  // A download marks nothing unsaved and ends the transfer.
  QVERIFY(w.State().Saved(DataKind::Audio));
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ControlsEnabled(w));
  // The only plain dialog recorded is the slot chooser, listed by its class name.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Dialog),
           std::vector<std::string>({"sky::app::Tsauupdown"}));
  const std::vector<MemoryCall> calls = MemoryCalls(sim.ReceivedSentences());
  // A single read of the whole image from the chosen page.
  QCOMPARE(calls.size(), std::size_t(1));
  QCOMPARE(calls[0].page, page);
  QCOMPARE(calls[0].count, 1446);
}

void AudioTabTest::failedTransferKeepsTheTable_data() {
  QTest::addColumn<QStringList>("faults");
  QTest::addColumn<bool>("upload");
  QTest::addColumn<QString>("logged");
  // Sentences 1 and 2 identify the instrument (search, then connection).
  QTest::newRow("download: half the table")
      << QStringList({"--short-reply-on", "3"}) << false
      << QString(
             "Audio download failed: the instrument sent 723 bytes instead of 1446. The "
             "audio table shown is unchanged.");
  QTest::newRow("download: reply not hex")
      << QStringList({"--nonhex-on", "3"}) << false
      << QString("Audio download failed: the instrument's reply is not hexadecimal text");
  QTest::newRow("download: bad checksum") << QStringList({"--bad-checksum-on", "3"}) << false
                                          << QString("Error: NMEA parse checksum error.");
  QTest::newRow("download: no reply") << QStringList({"--silent-from", "3"}) << false
                                      << QString("Error: Serial port time out error.");
  // The writes are sentences 3, 4, 5 and on, so going silent from sentence 5 leaves the third
  // write unanswered.
  QTest::newRow("upload: no reply to the third write")
      << QStringList({"--silent-from", "5"}) << true
      << QString("Error: Serial port time out error.");
}

void AudioTabTest::failedTransferKeepsTheTable() {
  QFETCH(QStringList, faults);
  QFETCH(bool, upload);
  QFETCH(QString, logged);
  WindowSandbox box;
  VyrSimOptions options;
  options.extraArgs = {"--audio", "demo"};
  // The fault options follow the demo table option.
  for (const QString& f : faults) options.extraArgs.push_back(f.toStdString());
  box.StartSimulator(options);
  TSMain& w = Open(box);
  // The flag is saved here, so the load asks nothing and the flag stays saved.
  Load(box, WriteFile(box, "held.kxa", ImageOf(VariedTable())), 1);
  // Row 200 is selected so the test can see that a failed transfer keeps the selection.
  ClickRow(w, 200);

  ChooseSlot(box, 1);
  Button(w, upload ? "pnAuUpload" : "pnAuDownload")->click();
  const std::string log = box.LogText();
  QVERIFY2(Contains(log, logged.toStdString()), log.c_str());
  QVERIFY2(!Contains(log, "finished."), log.c_str());
  // Even a failed transfer logs how much was transferred.
  QVERIFY2(Contains(log, "Kbytes transferred"), log.c_str());
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ControlsEnabled(w));
  QCOMPARE(Cells(w), CellsOf(VariedTable()));
  QCOMPARE(ViewSelection(w), std::vector<int>({200}));
  QVERIFY(w.State().Saved(DataKind::Audio));
}

void AudioTabTest::cancelledSlotDialogDoesNothing_data() {
  QTest::addColumn<bool>("upload");
  QTest::addColumn<bool>("escape");
  QTest::newRow("download, Cancel") << false << false;
  QTest::newRow("download, Escape") << false << true;
  QTest::newRow("upload, Cancel") << true << false;
  QTest::newRow("upload, Escape") << true << true;
}

void AudioTabTest::cancelledSlotDialogDoesNothing() {
  QFETCH(bool, upload);
  QFETCH(bool, escape);
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--audio", "demo"}});
  TSMain& w = Open(box);
  // The edit of row 10 leaves the table unsaved.
  EditRow(w, 10, 1234, 56, 78);
  const auto before = Cells(w);
  w.Log("before");
  // Set to 1 so the test can see that the cancel resets it to -1.
  w.State().AudioSlot = 1;
  // The table is unsaved: the download asks first; the upload replaces nothing.
  if (!upload) box.Dialogs().QueueYesNo(true);
  ChooseSlot(box, -1, escape);
  Button(w, upload ? "pnAuUpload" : "pnAuDownload")->click();
  QCOMPARE(int(w.State().AudioSlot), -1);
  QCOMPARE(box.LogText(), std::string("before"));
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  QCOMPARE(Cells(w), before);
  QVERIFY(ControlsEnabled(w));
  QVERIFY(!w.State().Saved(DataKind::Audio));
  // Only the download asks the unsaved question.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question).size(), std::size_t(upload ? 0 : 1));
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Dialog),
           std::vector<std::string>({"sky::app::Tsauupdown"}));
}

void AudioTabTest::uploadRefusedBeforeConnecting() {
  WindowSandbox box;
  auto& sim = box.StartSimulator();
  TSMain& w = Open(box);
  // A cell that holds no table value: refused, naming the row and column.
  Tab(w).Grid().SetCell(2, 60, "loud");
  Button(w, "pnAuUpload")->click();
  const auto warnings = box.Dialogs().Texts(DialogRecord::Kind::Warning);
  QCOMPARE(warnings.size(), std::size_t(1));
  QVERIFY2(Contains(warnings[0], "-06.10") && Contains(warnings[0], "'loud'"), warnings[0].c_str());
  // A grid without rows.
  box.Dialogs().Clear();
  // Only the header row is left.
  Tab(w).Grid().SetRowCount(1);
  Button(w, "pnAuUpload")->click();
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>({"The selected audio list is empty."}));
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(1));  // no slot dialog
  // Nothing is sent: the upload is refused before any connection.
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  QVERIFY(ControlsEnabled(w));
}

// No instrument answers: the connection reports why, and each transfer only
// re-enables its controls, leaving the table as it was.
void AudioTabTest::noInstrumentEndsQuietly() {
  WindowSandbox box;
  // No simulator is started here.
  TSMain& w = Open(box);
  for (const char* button : {"pnAuDownload", "pnAuUpload"}) {
    // One slot answer per transfer. AllAnswersUsed at the end shows the slot dialog still opened
    // both times before the connection failed.
    ChooseSlot(box, 0);
    Button(w, button)->click();
    const std::string log = box.LogText();
    QVERIFY2(!Contains(log, "finished."), log.c_str());
    QVERIFY2(Contains(log, "Device not found."), log.c_str());
    QVERIFY(!w.Link().Port().IsOpen());
    QVERIFY(w.Link().Idle);
    QVERIFY(ControlsEnabled(w));
    QCOMPARE(Cells(w), CellsOf(FactoryTable()));
  }
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void AudioTabTest::saveThenLoadAudioFile() {
  WindowSandbox box;
  TSMain& w = Open(box);
  // A fixed clock makes the suggested name predictable: "AU-", then year, month and day, a dash,
  // then hours and minutes.
  w.Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  EditRow(w, 131, 600, 250, 100);
  QVERIFY(!w.State().Saved(DataKind::Audio));
  Table table = FactoryTable();
  table[130] = {600, 250, 100};

  const std::string file = box.Root() + "/AU-saved.kxa";
  box.Dialogs().QueueFile(file, 1);
  Button(w, "pnAuSave")->click();
  // Only the save dialog was shown.
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(1));
  const DialogRecord& save = box.Dialogs().Records()[0];
  QVERIFY(save.What == DialogRecord::Kind::SaveFile);
  QCOMPARE(save.Text, std::string("Save audio file as"));
  QCOMPARE(save.Request.Folder, w.State().Folders.SoundsDir);
  // The sounds folder exists by the time the dialog opens.
  QVERIFY(QDir(QString::fromStdString(save.Request.Folder)).exists());
  QCOMPARE(save.Request.FileName, std::string("AU-20261210-2105"));
  QCOMPARE(save.Request.DefaultSuffix, std::string(".kxa"));
  QCOMPARE(save.Request.FilterIndex, 1);
  QCOMPARE(save.Request.Filters.size(), std::size_t(2));
  QCOMPARE(save.Request.Filters[0].Name, std::string("Kestrix audio file"));
  QCOMPARE(save.Request.Filters[0].Pattern, std::string("*.kxa"));
  QCOMPARE(save.Request.Filters[1].Name, std::string("Microsoft Excel"));
  QCOMPARE(save.Request.Filters[1].Pattern, std::string("*.xls"));
  QCOMPARE(box.LogText(), "Saving audio file: " + file + "...\nSaved.");
  // A successful .kxa save marks the table saved.
  QVERIFY(w.State().Saved(DataKind::Audio));
  const std::string bytes = sky::ReadWholeFile(file);
  // The file is exactly the image, 1446 bytes with no header.
  QCOMPARE(bytes, ImageOf(table));
  // The factory table's first and last records, as the instrument's maker gives them.
  QCOMPARE(bytes.substr(0, 6), std::string("\x34\x01\x2C\x01\x00\x00", 6));
  QCOMPARE(bytes.substr(kImage - 6), std::string("\x77\x03\x2C\x01\x1E\x00", 6));

  // Other values, then the file again: its table comes back.
  EditRow(w, 131, 700, 0, 0);
  EditRow(w, 1, 245, 1, 2);
  // The table is unsaved, so the load asks; Yes lets it go on.
  box.Dialogs().QueueYesNo(true);
  Load(box, file, 1);
  const DialogRecord& open = box.Dialogs().Records().back();
  QVERIFY(open.What == DialogRecord::Kind::OpenFile);
  QCOMPARE(open.Text, std::string("Open audio file"));
  QCOMPARE(open.Request.Folder, w.State().Folders.SoundsDir);
  QCOMPARE(open.Request.Filters.size(), std::size_t(2));
  QCOMPARE(open.Request.Filters[1].Pattern, std::string("*.xls"));
  QCOMPARE(box.LogText(), "Loading audio file: " + file + "...\nLoaded.");
  QCOMPARE(Cells(w), CellsOf(table));
  QVERIFY(!w.State().Saved(DataKind::Audio));  // a load leaves the flag as it was
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kQuestion}));

  // A file that is not there, and a cancelled dialog.
  w.State().Saved(DataKind::Audio) = true;
  Load(box, box.Root() + "/missing.kxa", 1);
  QVERIFY(Contains(box.LogText(), "File not found."));
  w.Log("after");
  box.Dialogs().QueueFileCancel();
  Button(w, "pnAuLoad")->click();
  // After the cancelled file dialog, nothing is logged past the marker.
  QVERIFY(box.LogText().size() >= 5 && box.LogText().substr(box.LogText().size() - 5) == "after");
  QCOMPARE(Cells(w), CellsOf(table));
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void AudioTabTest::saveThenLoadExcel() {
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, WriteFile(box, "varied.kxa", ImageOf(VariedTable())), 1);
  EditRow(w, 131, 600, 250, 100);
  Table table = VariedTable();
  table[130] = {600, 250, 100};

  const std::string file = box.Root() + "/table.xls";
  // Filter 2 writes an Excel workbook.
  box.Dialogs().QueueFile(file, 2);
  Button(w, "pnAuSave")->click();
  QCOMPARE(box.LogText(), "Saving audio file: " + file + "...\nSaved.");
  QVERIFY(w.State().Saved(DataKind::Audio));

  // python3-xlrd reads the workbook with the table's cells.
  sky::XlsWorkbook expected;
  expected.biffVersion = 5;
  expected.codePage = 1252;
  sky::XlsSheet sheet;
  sheet.name = "Kestrix Audio";
  const char* titles[] = {"m/s", "Hertz", "T On", "T Off"};
  for (int c = 0; c < 4; ++c) {
    sky::XlsCell cell;
    cell.col = c;
    cell.kind = sky::XlsCell::Kind::Text;
    cell.text = titles[c];
    sheet.cells.push_back(cell);
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int c = 0; c < 4; ++c) {
      sky::XlsCell cell;
      cell.row = row;
      cell.col = c;
      cell.number =
          c == 0 ? (row - 121) / 10.0 : sky::test::ParseDouble(Shown(table[row - 1][c - 1]));
      sheet.cells.push_back(cell);
    }
  }
  expected.sheets = {sheet};
  // Both sides are turned into the same listing form and compared as text.
  QCOMPARE(sky::test::XlrdListing(file, box.Root()), sky::test::CellsListing(expected));

  // Other values, then the workbook again: its table comes back.
  EditRow(w, 131, 700, 0, 0);
  box.Dialogs().QueueYesNo(true);
  Load(box, file, 2);
  QCOMPARE(box.LogText(), "Loading audio file: " + file + "...\nLoaded.");
  QCOMPARE(Cells(w), CellsOf(table));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Warning).empty());
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Error).empty());
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void AudioTabTest::refusedFileKeepsTheTable_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("filter");
  QTest::addColumn<bool>("warning");  // a warning dialog, else an error dialog
  QTest::addColumn<QStringList>("named");
  // A .kxa file must be exactly kImage bytes; empty, 1445 and 1447 bytes are each refused with the
  // size named.
  QTest::newRow(".kxa: empty") << QByteArray() << 1 << false << QStringList({"0 bytes"});
  QTest::newRow(".kxa: one byte short")
      << QByteArray(1445, '\x10') << 1 << false << QStringList({"1445 bytes"});
  QTest::newRow(".kxa: one byte more")
      << QByteArray(1447, '\x10') << 1 << false << QStringList({"1447 bytes"});
  // Its bytes come from the sheet built below; a workbook read as .kxa is refused on its size.
  QTest::newRow(".kxa: a workbook") << QByteArray() << 1 << false << QStringList({"bytes"});
  QTest::newRow(".xls: not an Excel file")
      << QByteArray(4096, 'x') << 2 << false << QStringList({"held.xls"});
  // Cells are named as in Excel: sheet row 2, column 0 is A3.
  QTest::newRow(".xls: a rate between tenths")
      << QByteArray() << 2 << true << QStringList({"Cell A3", "-0.15"});
  QTest::newRow(".xls: a value too large")
      << QByteArray() << 2 << true << QStringList({"Cell D4", "65536"});
  QTest::newRow(".xls: a word") << QByteArray() << 2 << true << QStringList({"Cell B2", "loud"});
}

void AudioTabTest::refusedFileKeepsTheTable() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, filter);
  QFETCH(bool, warning);
  QFETCH(QStringList, named);
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, WriteFile(box, "varied.kxa", ImageOf(VariedTable())), 1);
  ClickRow(w, 50);
  box.Dialogs().Clear();

  // Workbooks whose cells the import refuses, made with the Excel 5 writer.
  auto num = [](int row, int col, double v) {
    sky::XlsCell c;
    c.row = row;
    c.col = col;
    c.number = v;
    return c;
  };
  sky::XlsSheet sheet;
  sheet.name = "T";
  const std::string tag = QTest::currentDataTag();
  // The rate -0.15 in row 2 lies between tenths.
  if (Contains(tag, "tenths")) sheet.cells = {num(1, 0, 0), num(1, 1, 500), num(2, 0, -0.15)};
  // 65536 does not fit in 16 bits.
  if (Contains(tag, "too large")) sheet.cells = {num(3, 0, 1), num(3, 3, 65536)};
  if (Contains(tag, "word") || Contains(tag, "a workbook")) {
    sky::XlsCell word;
    word.row = 1;
    word.col = 1;
    word.kind = sky::XlsCell::Kind::Text;
    word.text = "loud";
    sheet.cells = {num(1, 0, 1), word};
  }
  // Rows whose tag matches none of the above write their raw bytes instead.
  const std::string content = sheet.cells.empty() ? bytes.toStdString() : sky::Biff5XlsFile(sheet);
  const std::string file = WriteFile(box, filter == 2 ? "held.xls" : "held.kxa", content);

  // Unsaved, so the load asks; Yes lets it go on to be refused.
  w.State().Saved(DataKind::Audio) = false;
  box.Dialogs().QueueYesNo(true);
  Load(box, file, filter);
  const auto shown =
      box.Dialogs().Texts(warning ? DialogRecord::Kind::Warning : DialogRecord::Kind::Error);
  QCOMPARE(shown.size(), std::size_t(1));
  for (const QString& part : named)
    QVERIFY2(Contains(shown[0], part.toStdString()), shown[0].c_str());
  QCOMPARE(
      box.Dialogs().Texts(warning ? DialogRecord::Kind::Error : DialogRecord::Kind::Warning).size(),
      std::size_t(0));
  QCOMPARE(Cells(w), CellsOf(VariedTable()));
  // The selection is unchanged too.
  QCOMPARE(ViewSelection(w), std::vector<int>({50}));
  QVERIFY(!Contains(box.LogText(), "Loaded."));
  QVERIFY(!w.State().Saved(DataKind::Audio));
  // The refused file is left untouched on disk.
  QCOMPARE(sky::ReadWholeFile(file), content);
}

void AudioTabTest::anotherProgramsWorkbookIsRefused() {
  const std::string real = std::string(SKYBENCH_TESTDATA_DIR) + "/xls/biff5_write.xls";
  // Skipped, not failed, when the sample folder is absent.
  if (!QDir(SKYBENCH_TESTDATA_DIR).exists()) QSKIP("the real sample files are not there");
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, real, 2);
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>(
               {"Cell A2 of the sheet \"SheetJS\" holds TRUE, which is no climb rate from -12.0 "
                "to +12.0 m/s in steps of 0.1. The audio table was not changed."}));
  // Only the starting line is logged, with no "Loaded.".
  QCOMPARE(box.LogText(), "Loading audio file: " + real + "...");
  QCOMPARE(Cells(w), CellsOf(FactoryTable()));
}

void AudioTabTest::failedSaveKeepsTheFlag() {
  WindowSandbox box;
  TSMain& w = Open(box);
  // Leaves the table unsaved for both save attempts.
  EditRow(w, 5, 700, 10, 20);
  for (int filter : {1, 2}) {
    box.Dialogs().Clear();
    // The folder does not exist, so writing fails for both formats.
    const std::string file = box.Root() + "/no such folder/AU.kxa";
    box.Dialogs().QueueFile(file, filter);
    Button(w, "pnAuSave")->click();
    QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error).size(), std::size_t(1));
    QVERIFY2(Contains(box.LogText(), "Not saved: "), box.LogText().c_str());
    QVERIFY(!Contains(box.LogText(), "Saved."));
    QVERIFY(!w.State().Saved(DataKind::Audio));
    // No file is left behind.
    QVERIFY(!sky::FileExists(file));
  }
}

SKYBENCH_WINDOW_TEST_MAIN(AudioTabTest)
#include "test_audio_tab.moc"
