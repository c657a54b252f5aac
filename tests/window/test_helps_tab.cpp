// The Helps tab: the generated help pages, user edits and the saved flag, and
// the download, upload, load and save of the help texts against the
// instrument simulator.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/HelpsTab.h"
#include "app/MainWindow.h"
#include "data/FileIO.h"
#include "protocol/DeviceLink.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "support/FixedPitchCaption.h"
#include "support/WindowSandbox.h"
#include "tests/support/HelpGolden.h"

using sky::app::DataKind;
using sky::app::HelpsTab;
using sky::test::DialogRecord;
using sky::test::GoldenHelpOffset;
using sky::test::kGoldenHelpRows;
using sky::test::kGoldenHelpSlots;
using sky::test::VyrSimOptions;
using sky::test::WindowSandbox;

namespace {

// Each help text takes a slot of 32 bytes in the page. The edits' maxLength of 32 checked below is
// the same limit.
constexpr std::size_t kSlot = 32;
// The help image the program reads, writes and saves: 87 positions of 32 bytes each, since 87 × 32
// = 2784. BuiltPage and the file-size checks rely on this product.
constexpr std::size_t kImage = 2784;

// Object names of the four transfer buttons, in the order of the captions checked in
// pagesHoldOneLinePerRow; ButtonsEnabled walks all of them.
const char* const kButtons[] = {"pnhlload", "pnhlsave", "pnhlupload", "pnhldownload"};

// Helps() is dereferenced without a check, so every test relies on the window having built the
// tab.
HelpsTab& Tab(sky::app::TSMain& w) { return *w.Helps(); }

template <class T>
T* Child(QWidget& parent, const QString& name) {
  // findChild searches the whole subtree. qFatal stops the run at once, so a renamed widget fails
  // loudly here instead of as a null dereference further on.
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

QPushButton* Button(sky::app::TSMain& w, const char* name) {
  // Buttons are looked up under the Helps tab only, so a same-named button elsewhere in the window
  // is never picked.
  return Child<QPushButton>(*w.Helps(), name);
}

QLineEdit* Edit(sky::app::TSMain& w, std::string_view code) {
  // Edits are named "ed" followed by the row code, e.g. "edCTRS" for the code CTRS.
  return Child<QLineEdit>(*w.Helps(), QString::fromLatin1("ed") + QString::fromLatin1(code));
}

// The instrument's flash page of a help slot: USR (0) on 247 down to LN3 (13) on 234.
int PageOfSlot(int slot) { return 247 - slot; }

// A slot's text as the tab shows it: its 32 bytes without leading and
// trailing blanks, worked out here on its own.
std::string Trimmed(const std::string& slot) {
  // Only blanks are stripped; NUL or 0xFF padding stays part of the text. An all-blank slot gives
  // an empty string. Example: "  ab  " has first = 2 and last = 3, giving a length of 2 and the
  // text "ab".
  const std::size_t first = slot.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return slot.substr(first, slot.find_last_not_of(' ') - first + 1);
}

bool IsUtf8(const std::string& bytes) {
  const QByteArray b(bytes.data(), qsizetype(bytes.size()));
  // A round trip through QString replaces invalid sequences with U+FFFD, so the re-encoded bytes
  // match the input only when the input was valid UTF-8.
  return QString::fromUtf8(b).toUtf8() == b;
}

std::string SlotOf(const std::string& page, std::string_view code) {
  // The offset comes from the golden table of codes. A page shorter than offset + 32 yields a
  // shorter substring instead of a full slot.
  return page.substr(GoldenHelpOffset(code), kSlot);
}

// The image the program writes for a page it downloaded and left unedited:
// the page's first 2784 bytes with the nine free slot positions blank.
std::string UneditedImage(const std::string& page) {
  // Blanking position p covers bytes p × 32 to p × 32 + 31; for example, position 3 covers bytes
  // 96 to 127. Only positions whose golden slot entry is empty are blanked.
  std::string image = page.substr(0, kImage);
  for (std::size_t p = 0; p < kGoldenHelpSlots.size(); ++p)
    if (kGoldenHelpSlots[p].empty()) image.replace(p * kSlot, kSlot, std::string(kSlot, ' '));
  return image;
}

// A help page built here: every one of the 87 positions holds a text, some of
// them bytes that are no UTF-8, then erased bytes.
std::string BuiltPage() {
  // Positions cycle through six kinds by p % 6: Latin-1 bytes, a full run of one letter, text
  // followed by NULs, valid multi-byte UTF-8, all 0xFF, and plain ASCII. This mix exercises the
  // codec on bytes that are not UTF-8.
  std::string page;
  for (std::size_t p = 0; p < 87; ++p) {
    std::string text;
    switch (p % 6) {
      case 0:
        text = "Text " + std::to_string(p) + " \xE4\xF6\xFC\xDF";  // Latin-1
        break;
      case 1:
        text = std::string(kSlot, char('A' + p % 26));
        break;
      case 2:
        // The NUL run makes the text longer than 32 bytes, so the resize below truncates it. "NUL
        // padded 2" is 12 bytes, leaving 20 NULs in the slot.
        text = "NUL padded " + std::to_string(p) + std::string(kSlot, '\0');
        break;
      case 3:
        text = "\xC2\xB1 UTF-8 " + std::to_string(p) + " \xE2\x82\xAC";
        break;
      case 4:
        text = std::string(kSlot, '\xFF');
        break;
      default:
        text = "Plain text " + std::to_string(p);
        break;
    }
    // Resize truncates long texts to 32 bytes and pads short ones with blanks, so every position
    // is exactly one slot wide.
    text.resize(kSlot, ' ');
    page += text;
  }
  // page.size() is 2784 here, so 1312 bytes of 0xFF fill the page out to 4096.
  return page + std::string(4096 - page.size(), '\xFF');
}

std::string WriteBuiltPage(WindowSandbox& box) {
  // The file lives in the sandbox root and reaches the simulator through the --page option.
  const std::string path = box.Root() + "/help-page.bin";
  sky::WriteFileAtomic(path, BuiltPage());
  return path;
}

// Answers the next slot dialog with the slot (clicking OK), or with Cancel
// when slot is -1.
void ChooseSlot(WindowSandbox& box, int slot) {
  // The answer runs when the next dialog opens. It returns the dialog's result after the click,
  // and that result is what the code under test sees.
  box.Dialogs().QueueDialog([slot](QDialog& d) {
    if (slot < 0) {
      Child<QPushButton>(d, "pnCancel")->click();
    } else {
      // Index of the combo box equals the slot number, matching PageOfSlot's numbering.
      Child<QComboBox>(d, "cbHelp")->setCurrentIndex(slot);
      Child<QPushButton>(d, "pnOK")->click();
    }
    return d.result();
  });
}

bool ButtonsEnabled(sky::app::TSMain& w) {
  // All four buttons must be enabled. The CTRS edit stands in for the edits, which are also
  // disabled during a transfer.
  for (const char* name : kButtons)
    if (!Button(w, name)->isEnabled()) return false;
  return Edit(w, "CTRS")->isEnabled();
}

// Every text the tab holds (the codec's view), in table order.
std::vector<std::string> Texts(sky::app::TSMain& w) {
  // Texts come in kGoldenHelpRows order, so two vectors compare position by position.
  std::vector<std::string> texts;
  for (const auto& row : kGoldenHelpRows)
    texts.push_back(Tab(w).Pages().GetText(std::string(row.Code)));
  return texts;
}

// The tab shows every text of the page.
void CompareWithPage(sky::app::TSMain& w, const std::string& page) {
  for (const auto& row : kGoldenHelpRows) {
    const std::string code(row.Code);
    // QVERIFY2 inside a helper returns only from the helper on failure; QTest still records the
    // failure for the calling test.
    QVERIFY2(Tab(w).Pages().GetText(code) == Trimmed(SlotOf(page, code)), code.c_str());
  }
}

// The reads and writes the simulator received: (name, page, offset, length or bytes).
struct MemoryCall {
  // For reads, length is the requested byte count; for writes, it is the number of decoded data
  // bytes.
  std::string name;
  int page, offset;
  std::size_t length;
};
std::vector<MemoryCall> MemoryCalls(const std::vector<std::string>& sentences) {
  std::vector<MemoryCall> calls;
  for (const std::string& s : sentences) {
    // Field 0 is the sentence name. Reads carry page, offset and length in fields 2 to 4, and
    // writes carry hex data in field 5. Any other sentence, such as the identification exchange,
    // is skipped.
    const sky::NMEADataArray f = sky::SplitSentence(s);
    if (f[0] == "PKXFRMM")
      calls.push_back({f[0], std::stoi(f[2]), std::stoi(f[3]), std::stoul(f[4])});
    if (f[0] == "PKXFWMM")
      calls.push_back({f[0], std::stoi(f[2]), std::stoi(f[3]), sky::HexToString(f[5]).size()});
  }
  return calls;
}

void TypeInto(QLineEdit* edit, const QString& text) {
  // Focus plus selectAll makes the typed text replace whatever the edit held, so each call starts
  // from a known text.
  edit->setFocus();
  edit->selectAll();
  // One key per character; characters beyond ASCII go as the key's text.
  for (const QChar c : text) {
    // ASCII goes through keyClick; other characters are sent as key events carrying the text,
    // which lets the edit's byte limit see multi-byte input.
    if (c.unicode() < 128)
      QTest::keyClick(edit, char(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

}  // namespace

class HelpsTabTest : public QObject {
  Q_OBJECT

 private slots:
  void pagesHoldOneLinePerRow();
  void editsTakeAtMostTheirSlot();
  void userEditsMarkUnsaved();
  void downloadShowsEveryText_data();
  void downloadShowsEveryText();
  void downloadThenUploadKeepsEveryText_data();
  void downloadThenUploadKeepsEveryText();
  void uploadWritesEditedTexts();
  void cancelledSlotDialogSendsNothing_data();
  void cancelledSlotDialogSendsNothing();
  void discardQuestionGuardsDownloadAndLoad();
  void saveThenLoad();
  void refusedFileChangesNothing_data();
  void refusedFileChangesNothing();
  void failedTransferEndsCleanly_data();
  void failedTransferEndsCleanly();
  void noInstrumentEndsQuietly();
};

void HelpsTabTest::pagesHoldOneLinePerRow() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  HelpsTab& tab = Tab(w);
  // Expected row counts per page: 38 + 18 + 22 = 78, the number of rows in the golden table.
  const char* areas[] = {"SBMainHelp", "SBAdvancedHelp", "SBVariometerHelp"};
  const int expected[] = {38, 18, 22};
  // Row ids below 100 belong to the main page, 100 to 199 to the advanced page, and 200 upward to
  // the variometer page.
  auto pageOf = [](int id) { return id < 100 ? 0 : id < 200 ? 1 : 2; };
  for (int p = 0; p < 3; ++p) {
    QWidget* contents = Child<QScrollArea>(tab, areas[p])->widget();
    int lines = 0;
    for (std::size_t i = 0; i < kGoldenHelpRows.size(); ++i) {
      // Each panel must sit in exactly the page its id selects; comparing both ways catches a
      // panel placed on the wrong page as well as a missing one.
      const bool here = tab.Pages().HelpPanels[i]->parentWidget() == contents;
      QCOMPARE(here, pageOf(kGoldenHelpRows[i].Id) == p);
      lines += here;
    }
    QCOMPARE(lines, expected[p]);
  }
  auto* pages = Child<QTabWidget>(tab, "HelpPageControl");
  QCOMPARE(pages->tabText(0), QString("Main help"));
  QCOMPARE(pages->tabText(1), QString("Advanced help"));
  QCOMPARE(pages->tabText(2), QString("Variometer help"));

  for (std::size_t i = 0; i < kGoldenHelpRows.size(); ++i) {
    const QString code = QString::fromLatin1(kGoldenHelpRows[i].Code);
    QLineEdit* edit = Edit(w, kGoldenHelpRows[i].Code);
    // FindEdit is matched without regard to case: both the code and its lower-case form give the
    // same edit.
    QCOMPARE(tab.Pages().FindEdit(code.toStdString()), edit);
    QCOMPARE(tab.Pages().FindEdit(code.toLower().toStdString()), edit);
    QVERIFY(tab.Pages().HelpPanels[i]->isAncestorOf(edit));
    QCOMPARE(tab.Pages().HelpCaptions[i]->text(), code);
    // Captions are checked for fixed-pitch drawing so codes line up in a column.
    QVERIFY(sky::test::DrawnInFixedPitch(tab.Pages().HelpCaptions[i]));
    QCOMPARE(edit->accessibleName(), code);
    // The limit is also enforced in bytes by the edit; see editsTakeAtMostTheirSlot.
    QCOMPARE(edit->maxLength(), 32);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(tab.Pages().HelpPanels[i]->height(), 30);
    // The caption's right edge lies left of the edit, so caption and edit do not overlap.
    QVERIFY(tab.Pages().HelpCaptions[i]->geometry().right() < edit->x());
    // Table order within each page.
    if (i > 0 && pageOf(kGoldenHelpRows[i].Id) == pageOf(kGoldenHelpRows[i - 1].Id)) {
      // Rows of one page follow each other in the layout, so a neighbouring row on the same page
      // must be exactly one index earlier.
      QLayout* layout = tab.Pages().HelpPanels[i]->parentWidget()->layout();
      QCOMPARE(layout->indexOf(tab.Pages().HelpPanels[i]),
               layout->indexOf(tab.Pages().HelpPanels[i - 1]) + 1);
    }
  }
  const QString captions[] = {"Load from file", "Save to file", "Upload to Vyr",
                              "Download from Vyr"};
  for (int i = 0; i < 4; ++i) QCOMPARE(Button(w, kButtons[i])->text(), captions[i]);
  // With no transfer running, every button and edit starts enabled.
  QVERIFY(ButtonsEnabled(w));

  // Showing the tab shows its first page.
  pages->setCurrentIndex(2);
  w.ShowTab(sky::app::TabIndex::Helps);
  QCOMPARE(pages->currentIndex(), 0);
}

void HelpsTabTest::editsTakeAtMostTheirSlot() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  QLineEdit* edit = Edit(w, "CTRS");
  // Forty characters are typed, but maxLength stops input at 32.
  TypeInto(edit, QString(40, 'a'));
  QCOMPARE(edit->text(), QString(32, 'a'));  // the 33rd character is refused
  // A character of two bytes that would make 33 bytes is refused too.
  TypeInto(edit, QString(31, 'b') + QString::fromUtf8("\xC3\xA9"));
  QCOMPARE(edit->text(), QString(31, 'b'));
  // 30 + 2 = 32 bytes fits exactly, so the two-byte character is accepted.
  TypeInto(edit, QString(30, 'c') + QString::fromUtf8("\xC3\xA9"));
  QCOMPARE(edit->text(), QString(30, 'c') + QString::fromUtf8("\xC3\xA9"));
  // GetText hands back the UTF-8 bytes of the edit.
  QCOMPARE(Tab(w).Pages().GetText("CTRS"), std::string(30, 'c') + "\xC3\xA9");
}

void HelpsTabTest::userEditsMarkUnsaved() {
  WindowSandbox box;
  auto& w = box.CreateWindow();
  // A fresh window starts with the help data marked saved.
  QVERIFY(w.State().Saved(DataKind::Help));
  // Texts set by the program are no edit.
  Tab(w).Pages().SetText("V_UP", "Vario up");
  // SetText fills the edit directly, yet leaves the saved flag untouched.
  QCOMPARE(Edit(w, "V_UP")->text(), QString("Vario up"));
  QVERIFY(w.State().Saved(DataKind::Help));
  TypeInto(Edit(w, "V_UP"), "Climb");
  // Only input from the user clears the saved flag.
  QVERIFY(!w.State().Saved(DataKind::Help));
  QCOMPARE(Tab(w).Pages().GetText("V_UP"), std::string("Climb"));
}

void HelpsTabTest::downloadShowsEveryText_data() {
  QTest::addColumn<bool>("demo");
  QTest::addColumn<int>("slot");
  // Demo rows cover slot 0 and slot 9. The built page uses slot 13, which maps to page 234.
  QTest::newRow("demo pages, USR") << true << 0;
  QTest::newRow("demo pages, GRK") << true << 9;
  QTest::newRow("page built here, LN3") << false << 13;
}

void HelpsTabTest::downloadShowsEveryText() {
  QFETCH(bool, demo);
  QFETCH(int, slot);
  WindowSandbox box;
  // Slot numbers map downward onto pages; for example, slot 9 gives page 238.
  const int page = PageOfSlot(slot);
  VyrSimOptions options;
  if (demo)
    options.extraArgs = {"--helps", "demo"};
  else
    options.extraArgs = {"--page", std::to_string(page) + "=" + WriteBuiltPage(box)};
  auto& sim = box.StartSimulator(options);
  auto& w = box.CreateWindow();
  // Reading the page before the download gives the bytes that the tab must show afterwards.
  const std::string before = sim.FlashPage(page);
  // This is a precondition of the test itself: each source page must hold bytes that are not
  // UTF-8, or the codec would go unexercised.
  QVERIFY(!IsUtf8(before.substr(0, kImage)));  // the page holds bytes that are no UTF-8

  // A file loaded first holds other texts, the ten beyond the first read included.
  const std::string file = box.Root() + "/other.kxh";
  // A file of 2784 'Q' makes every text 32 Q. A download that left any slot unwritten would then
  // show through in CompareWithPage.
  sky::WriteFileAtomic(file, std::string(kImage, 'Q'));
  box.Dialogs().QueueFile(file);
  Button(w, "pnhlload")->click();
  QCOMPARE(Tab(w).Pages().GetText("PG12"), std::string(kSlot, 'Q'));

  ChooseSlot(box, slot);
  Button(w, "pnhldownload")->click();
  const std::string log = box.LogText();
  // rfind with position 0 tests that the log starts with this line.
  QVERIFY2(log.rfind("Help downloading...", 0) == 0, log.c_str());
  QVERIFY2(log.find("Help download finished.") != std::string::npos, log.c_str());
  QCOMPARE(int(w.State().HelpSlot), slot);
  CompareWithPage(w, before);
  // HelpImage keeps the raw 2784 bytes, not the trimmed texts.
  QCOMPARE(w.State().HelpImage.Bytes(), before.substr(0, kImage));
  // A plain text is shown as it is.
  const std::string plain = Trimmed(SlotOf(before, "CTRS"));
  // The edit is compared only when the slot's bytes are valid UTF-8; other bytes are shown in a
  // form this test does not pin down.
  if (IsUtf8(plain)) QCOMPARE(Edit(w, "CTRS")->text(), QString::fromUtf8(plain));

  // Two reads: the first 2464 bytes, then the remaining 320.
  const auto calls = MemoryCalls(sim.ReceivedSentences());
  // 2464 + 320 = 2784. The first read covers 77 slots (2464 / 32) and the second covers the
  // remaining 10.
  QCOMPARE(calls.size(), std::size_t(2));
  QCOMPARE(calls[0].name, std::string("PKXFRMM"));
  QCOMPARE(calls[0].page, page);
  QCOMPARE(calls[0].offset, 0);
  QCOMPARE(calls[0].length, std::size_t(2464));
  QCOMPARE(calls[1].page, page);
  QCOMPARE(calls[1].offset, 2464);
  QCOMPARE(calls[1].length, std::size_t(320));

  // A download marks nothing unsaved and ends the transfer.
  QVERIFY(w.State().Saved(DataKind::Help));
  // After the download the port is closed and the link idle, so another transfer can start.
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ButtonsEnabled(w));
  const auto shown = box.Dialogs().Texts(DialogRecord::Kind::Dialog);
  // The slot dialog is the only dialog; no question comes up because the data starts saved.
  QCOMPARE(shown, std::vector<std::string>({"sky::app::Tshlupdown"}));
  // Every queued answer (file, slot) must have been consumed, which proves that each dialog
  // actually opened.
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void HelpsTabTest::downloadThenUploadKeepsEveryText_data() {
  QTest::addColumn<QString>("eraseOn");
  QTest::addColumn<bool>("demo");
  QTest::addColumn<int>("slot");
  // Three erase modes of the simulator times two page sources give six rows.
  for (const char* reading : {"offset0", "erase-write", "never"}) {
    QTest::newRow(QString("%1, demo FRA").arg(reading).toUtf8().constData())
        << QString(reading) << true << 5;
    QTest::newRow(QString("%1, built page USR").arg(reading).toUtf8().constData())
        << QString(reading) << false << 0;
  }
}

void HelpsTabTest::downloadThenUploadKeepsEveryText() {
  QFETCH(QString, eraseOn);
  QFETCH(bool, demo);
  QFETCH(int, slot);
  WindowSandbox box;
  const int page = PageOfSlot(slot);
  VyrSimOptions options;
  options.eraseOn = eraseOn.toStdString();
  if (demo)
    options.extraArgs = {"--helps", "demo"};
  else
    options.extraArgs = {"--page", std::to_string(page) + "=" + WriteBuiltPage(box)};
  auto& sim = box.StartSimulator(options);
  auto& w = box.CreateWindow();
  // The page is read before any transfer so the upload can be compared against it.
  const std::string before = sim.FlashPage(page);  // the dump of the preloaded page

  ChooseSlot(box, slot);
  Button(w, "pnhldownload")->click();
  QVERIFY2(box.LogText().find("Help download finished.") != std::string::npos,
           box.LogText().c_str());
  ChooseSlot(box, slot);
  Button(w, "pnhlupload")->click();
  const std::string log = box.LogText();
  // The log numbers slots from 1: slot 5 logs "Help 6 uploading...", and slot 0 logs "Help 1".
  QVERIFY2(log.rfind("Help " + std::to_string(slot + 1) + " uploading...", 0) == 0, log.c_str());
  QVERIFY2(log.find("Help upload finished.") != std::string::npos, log.c_str());

  // Every one of the 78 texts is on the instrument byte for byte as before.
  const std::string after = sim.FlashPage(page);
  // Each of the 78 rows is checked by its own offset so that a failure names the code.
  for (const auto& row : kGoldenHelpRows)
    QVERIFY2(SlotOf(after, row.Code) == SlotOf(before, row.Code), row.Code.data());
  // The nine free positions come back as blanks, so the whole 2784 bytes equal UneditedImage
  // rather than the raw page.
  QCOMPARE(after.substr(0, kImage), UneditedImage(before));
  QCOMPARE(w.State().HelpImage.Bytes(), UneditedImage(before));

  // The whole image in one write of 26 chunks from offset 0.
  std::vector<MemoryCall> writes;
  for (const MemoryCall& c : MemoryCalls(sim.ReceivedSentences()))
    if (c.name == "PKXFWMM") writes.push_back(c);
  // Offsets step by 110. The 26th write starts at 25 × 110 = 2750, and the lengths must add up to
  // 2784, the whole image and nothing beyond it.
  QCOMPARE(writes.size(), std::size_t(26));
  std::size_t total = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    QCOMPARE(writes[i].page, page);
    QCOMPARE(writes[i].offset, int(i * 110));
    total += writes[i].length;
  }
  QCOMPARE(total, kImage);
  // Uploading an unedited download leaves the saved flag set.
  QVERIFY(w.State().Saved(DataKind::Help));
  QVERIFY(ButtonsEnabled(w));
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void HelpsTabTest::uploadWritesEditedTexts() {
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--helps", "demo"}});
  auto& w = box.CreateWindow();
  // Slot 4 is page 243, the source; slot 2 is page 245, the target.
  const std::string source = sim.FlashPage(PageOfSlot(4));
  const std::string target = sim.FlashPage(PageOfSlot(2));
  ChooseSlot(box, 4);
  Button(w, "pnhldownload")->click();
  QVERIFY(box.LogText().find("Help download finished.") != std::string::npos);

  TypeInto(Edit(w, "CTRS"), "New contrast");
  TypeInto(Edit(w, "PG12"), QString::fromUtf8("Seite 12: \xC3\xBC"));
  // The two typed edits clear the saved flag before the upload.
  QVERIFY(!w.State().Saved(DataKind::Help));
  ChooseSlot(box, 2);
  Button(w, "pnhlupload")->click();
  // Slot 2 logs as "Help 3".
  QVERIFY2(box.LogText().rfind("Help 3 uploading...", 0) == 0, box.LogText().c_str());
  QVERIFY(box.LogText().find("Help upload finished.") != std::string::npos);

  std::string expected = UneditedImage(source);
  // "New contrast" is 12 bytes, padded with 20 blanks to fill the 32-byte slot.
  expected.replace(GoldenHelpOffset("CTRS"), kSlot, "New contrast" + std::string(20, ' '));
  expected.replace(GoldenHelpOffset("PG12"), kSlot,
                   "Seite 12: \xC3\xBC" + std::string(kSlot - 12, ' '));
  QCOMPARE(sim.FlashPage(PageOfSlot(2)).substr(0, kImage), expected);
  // The target page must actually differ from what it held, so the upload cannot pass by leaving
  // identical content in place.
  QVERIFY(target != sim.FlashPage(PageOfSlot(2)));
  // The slot downloaded from is untouched, and the upload saves nothing.
  QCOMPARE(sim.FlashPage(PageOfSlot(4)), source);
  // An upload does not mark the data saved; only saving to a file does.
  QVERIFY(!w.State().Saved(DataKind::Help));
}

void HelpsTabTest::cancelledSlotDialogSendsNothing_data() {
  QTest::addColumn<bool>("upload");
  QTest::addColumn<bool>("escape");
  QTest::newRow("download, Cancel") << false << false;
  QTest::newRow("download, Escape") << false << true;
  QTest::newRow("upload, Cancel") << true << false;
  QTest::newRow("upload, Escape") << true << true;
}

void HelpsTabTest::cancelledSlotDialogSendsNothing() {
  QFETCH(bool, upload);
  QFETCH(bool, escape);
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--helps", "demo"}});
  auto& w = box.CreateWindow();
  // A program-set text, a log line and a previous slot form the state that a cancel must leave
  // alone, apart from the slot.
  Tab(w).Pages().SetText("CTRS", "kept");
  w.Log("before");
  w.State().HelpSlot = 4;
  box.Dialogs().QueueDialog([escape](QDialog& d) {
    // A slot is picked before cancelling, so any use of the combo box after a cancel would show
    // up.
    Child<QComboBox>(d, "cbHelp")->setCurrentIndex(6);
    if (escape)
      d.reject();
    else
      Child<QPushButton>(d, "pnCancel")->click();
    return d.result();
  });
  Button(w, upload ? "pnhlupload" : "pnhldownload")->click();
  // A cancelled dialog resets the remembered slot to -1 rather than keeping 4 or taking 6.
  QCOMPARE(int(w.State().HelpSlot), -1);
  QCOMPARE(box.LogText(), std::string("before"));
  // Nothing reached the simulator, not even the identification sentences.
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));
  QCOMPARE(Tab(w).Pages().GetText("CTRS"), std::string("kept"));
  QVERIFY(ButtonsEnabled(w));
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void HelpsTabTest::discardQuestionGuardsDownloadAndLoad() {
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--helps", "demo"}});
  auto& w = box.CreateWindow();
  // The help data is forced unsaved so that both download and load ask before discarding.
  w.State().Saved(DataKind::Help) = false;
  const char* question = "Current help file is new. Do you want discart changes?";
  box.Dialogs().QueueYesNo(false);
  Button(w, "pnhldownload")->click();
  box.Dialogs().QueueYesNo(false);
  Button(w, "pnhlload")->click();
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({question, question}));
  // After each No, neither the slot dialog nor the file dialog opens, leaving only the two
  // questions on record.
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(2));  // no slot or file dialog after No
  QCOMPARE(sim.ReceivedSentences().size(), std::size_t(0));

  // Yes lets the download go ahead to the slot dialog.
  box.Dialogs().QueueYesNo(true);
  ChooseSlot(box, 1);
  Button(w, "pnhldownload")->click();
  QVERIFY(box.LogText().find("Help download finished.") != std::string::npos);
  CompareWithPage(w, sim.FlashPage(PageOfSlot(1)));
  // Downloading replaces the texts but leaves the flag as it was.
  QVERIFY(!w.State().Saved(DataKind::Help));  // replaced, but still not saved
  // An upload asks nothing.
  box.Dialogs().Clear();
  ChooseSlot(box, 1);
  Button(w, "pnhlupload")->click();
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question).size(), std::size_t(0));
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void HelpsTabTest::saveThenLoad() {
  WindowSandbox box;
  auto& sim = box.StartSimulator({.extraArgs = {"--helps", "demo"}});
  auto& w = box.CreateWindow();
  // A fixed clock makes the default file name checked below predictable.
  w.Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  ChooseSlot(box, 7);
  Button(w, "pnhldownload")->click();
  const std::string page = sim.FlashPage(PageOfSlot(7));
  // The help data is marked unsaved so that the save visibly sets the flag again.
  w.State().Saved(DataKind::Help) = false;
  box.Dialogs().Clear();

  const std::string file = box.Root() + "/HL-saved.kxh";
  box.Dialogs().QueueFile(file);
  Button(w, "pnhlsave")->click();
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(1));
  const DialogRecord& save = box.Dialogs().Records()[0];
  QVERIFY(save.What == DialogRecord::Kind::SaveFile);
  QCOMPARE(save.Text, std::string("Save help file as"));
  QCOMPARE(save.Request.Folder, w.State().Folders.HelpsDir);
  // The default name is "HL-" followed by date and time taken from Now.
  QCOMPARE(save.Request.FileName, std::string("HL-20261210-2105"));
  QCOMPARE(save.Request.DefaultSuffix, std::string("kxh"));
  QCOMPARE(save.Request.Filters.size(), std::size_t(1));
  QCOMPARE(save.Request.Filters[0].Name, std::string("Kestrix help file"));
  QCOMPARE(save.Request.Filters[0].Pattern, std::string("*.kxh"));
  QCOMPARE(box.LogText(), "Saving hrlp to file: " + file + "...\nSaved.");
  QVERIFY(w.State().Saved(DataKind::Help));
  // The saved file is the image as downloaded, with free positions blank.
  QCOMPARE(sky::ReadWholeFile(file), UneditedImage(page));

  // Other texts, then the file again: its texts come back.
  const std::vector<std::string> saved = Texts(w);
  // SetText alone would keep the flag; the typed edit is what clears it, forcing the discard
  // question on load.
  Tab(w).Pages().SetText("CTRS", "changed");
  TypeInto(Edit(w, "PG12"), "typed");
  QVERIFY(!w.State().Saved(DataKind::Help));
  // The Yes answers the discard question that load asks because the data is unsaved.
  box.Dialogs().QueueYesNo(true);
  box.Dialogs().QueueFile(file);
  Button(w, "pnhlload")->click();
  const DialogRecord& open = box.Dialogs().Records().back();
  QCOMPARE(open.Text, std::string("Open help file"));
  QCOMPARE(open.Request.Folder, w.State().Folders.HelpsDir);
  QCOMPARE(open.Request.Filters[0].Pattern, std::string("*.kxh"));
  QCOMPARE(box.LogText(), "Loading help file: " + file + "...\nLoaded.");
  QCOMPARE(Texts(w), saved);
  QCOMPARE(w.State().HelpImage.Bytes(), UneditedImage(page));
  // Loading a file does not mark the data saved.
  QVERIFY(!w.State().Saved(DataKind::Help));  // a load leaves the flag as it was

  // A file that is not there.
  w.State().Saved(DataKind::Help) = true;
  box.Dialogs().QueueFile(box.Root() + "/missing.kxh");
  Button(w, "pnhlload")->click();
  QVERIFY(box.LogText().find("File not found.") != std::string::npos);
  QCOMPARE(Texts(w), saved);
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void HelpsTabTest::refusedFileChangesNothing_data() {
  QTest::addColumn<int>("size");
  QTest::newRow("empty") << 0;
  // Sizes around the one accepted length of 2784: zero, the first read alone, one byte short, and
  // one byte beyond a 4096-byte page.
  QTest::newRow("the first read only") << 2464;
  QTest::newRow("one byte short") << 2783;
  QTest::newRow("longer than a flash page") << 4097;
}

void HelpsTabTest::refusedFileChangesNothing() {
  QFETCH(int, size);
  WindowSandbox box;
  auto& w = box.CreateWindow();
  const std::string good = box.Root() + "/good.kxh";
  // Loading a known file first fixes the image that a refused load must keep.
  sky::WriteFileAtomic(good, std::string(kImage, 'g'));
  box.Dialogs().QueueFile(good);
  Button(w, "pnhlload")->click();
  // The text set after loading shows that the refused load does not reset the edits either.
  Tab(w).Pages().SetText("MIN", "Minutes");
  const std::vector<std::string> before = Texts(w);
  const std::string held = w.State().HelpImage.Bytes();

  const std::string bad = box.Root() + "/bad.kxh";
  sky::WriteFileAtomic(bad, std::string(std::size_t(size), 'b'));
  box.Dialogs().QueueFile(bad);
  Button(w, "pnhlload")->click();
  // Exactly one error dialog, naming the file's size and the 2784 bytes required.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error),
           std::vector<std::string>({"Error on help file load. The file holds " +
                                     std::to_string(size) + " bytes; a help file holds 2784."}));
  QCOMPARE(Texts(w), before);
  QCOMPARE(w.State().HelpImage.Bytes(), held);
  QVERIFY(box.LogText().find("Loaded.") == std::string::npos);
  // The refused file is left on disk at its size.
  QCOMPARE(sky::ReadWholeFile(bad).size(), std::size_t(size));
}

void HelpsTabTest::failedTransferEndsCleanly_data() {
  QTest::addColumn<QStringList>("faults");
  QTest::addColumn<bool>("upload");
  QTest::addColumn<QString>("logged");
  // Sentences 1 and 2 identify the instrument (search, then connection).
  QTest::newRow("download: no reply to the first read")
      << QStringList({"--silent-from", "3"}) << false
      << QString("Error: Serial port time out error.");
  QTest::newRow("download: no reply to the second read")
      << QStringList({"--silent-from", "4"}) << false
      << QString("Error: Serial port time out error.");
  QTest::newRow("download: first reply not hex")
      << QStringList({"--nonhex-on", "3"}) << false << QString("not hexadecimal");
  QTest::newRow("download: second reply not hex")
      << QStringList({"--nonhex-on", "4"}) << false << QString("not hexadecimal");
  // The short reply delivers 160 of the 320 bytes expected from the second read.
  QTest::newRow("download: second reply short")
      << QStringList({"--short-reply-on", "4"}) << false
      << QString("the instrument sent 160 bytes instead of 320");
  QTest::newRow("download: bad checksum") << QStringList({"--bad-checksum-on", "4"}) << false
                                          << QString("Error: NMEA parse checksum error.");
  QTest::newRow("upload: no reply to a write") << QStringList({"--silent-from", "5"}) << true
                                               << QString("Error: Serial port time out error.");
}

void HelpsTabTest::failedTransferEndsCleanly() {
  QFETCH(QStringList, faults);
  QFETCH(bool, upload);
  QFETCH(QString, logged);
  WindowSandbox box;
  VyrSimOptions options;
  options.extraArgs = {"--helps", "demo"};
  for (const QString& f : faults) options.extraArgs.push_back(f.toStdString());
  box.StartSimulator(options);
  auto& w = box.CreateWindow();
  const std::string file = box.Root() + "/held.kxh";
  // Loading a file of 'h' first gives known texts and image that a failed transfer must keep.
  sky::WriteFileAtomic(file, std::string(kImage, 'h'));
  box.Dialogs().QueueFile(file);
  Button(w, "pnhlload")->click();
  const std::vector<std::string> before = Texts(w);
  const std::string held = w.State().HelpImage.Bytes();

  ChooseSlot(box, 3);
  Button(w, upload ? "pnhlupload" : "pnhldownload")->click();
  const std::string log = box.LogText();
  QVERIFY2(log.find(logged.toStdString()) != std::string::npos, log.c_str());
  // No line of the log may report the transfer finished.
  QVERIFY2(log.find("finished.") == std::string::npos, log.c_str());
  // The byte count is logged even when a transfer fails.
  QVERIFY2(log.find("Kbytes transferred") != std::string::npos, log.c_str());
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ButtonsEnabled(w));
  QCOMPARE(Texts(w), before);
  // A failed download leaves HelpImage as before. Apart from errors logged with the "Error:"
  // prefix, the log must also say that the texts are unchanged.
  if (!upload) {
    QCOMPARE(w.State().HelpImage.Bytes(), held);
    QVERIFY2(logged.startsWith("Error:") ||
                 log.find("The help texts shown are unchanged.") != std::string::npos,
             log.c_str());
  }
}

// No instrument answers: the connection reports why, and each transfer only
// re-enables its buttons, leaving the texts as they were.
void HelpsTabTest::noInstrumentEndsQuietly() {
  WindowSandbox box;
  // No simulator is started, so the connection finds no instrument.
  auto& w = box.CreateWindow();
  Tab(w).Pages().SetText("CTRS", "kept");
  for (const char* button : {"pnhldownload", "pnhlupload"}) {
    // The slot dialog still opens before connecting, which AllAnswersUsed confirms for both
    // buttons.
    ChooseSlot(box, 0);
    Button(w, button)->click();
    const std::string log = box.LogText();
    QVERIFY2(log.find("finished.") == std::string::npos, log.c_str());
    QVERIFY2(log.find("Device not found.") != std::string::npos, log.c_str());
    QVERIFY(!w.Link().Port().IsOpen());
    QVERIFY(w.Link().Idle);
    QVERIFY(ButtonsEnabled(w));
    QCOMPARE(Tab(w).Pages().GetText("CTRS"), std::string("kept"));
  }
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

SKYBENCH_WINDOW_TEST_MAIN(HelpsTabTest)
#include "test_helps_tab.moc"
