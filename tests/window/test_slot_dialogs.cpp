// The three slot choice dialogs: their items, the choice left in the shared
// state's field, and -1 whenever the dialog closes by anything but OK.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/DialogService.h"
#include "app/SlotDialog.h"
#include "support/HeardName.h"
#include "support/WhenModal.h"
#include "support/WindowSandbox.h"

using sky::app::SlotDialog;
using sky::app::Tsauupdown;
using sky::app::Tshlupdown;
using sky::app::Tsrteupdown;
using sky::test::DialogRecord;
using sky::test::ScriptedDialogs;

namespace {

// Looks the child up by object name through findChild, which searches all descendants, not only
// direct children. A missing control stops the whole run with qFatal, so callers can dereference
// the result without a null check.
template <class T>
T* Child(QWidget& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

// Collects the item texts in index order so a whole list can be compared in one QCOMPARE. An empty
// combo gives an empty list.
QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// One dialog of the family (0 routes, 1 audio, 2 helps) with its field.
struct Family {
  // The kind picks the concrete dialog, which is built with this object's field. Any kind other
  // than 0, 1 or 2 leaves dialog null, and the tests dereference it unchecked, so only those three
  // are passed.
  explicit Family(int kind) {
    if (kind == 0) dialog = std::make_unique<Tsrteupdown>(field);
    if (kind == 1) dialog = std::make_unique<Tsauupdown>(field);
    if (kind == 2) dialog = std::make_unique<Tshlupdown>(field);
  }
  // Each Family pairs one dialog with its own field. The unique_ptr member already forbids
  // copying; the deleted members make that explicit.
  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;

  // The start value 7 is none of the outcomes the tests expect (-1, 0, 1, 9, 11, 13), so a field
  // that Choose never wrote cannot pass by accident.
  std::int16_t field = 7;
  std::unique_ptr<SlotDialog> dialog;
};

// Waits for a modal widget and acts on it once.
void WhenModal(std::function<void(QWidget*)> act) { sky::test::WhenModal<QWidget>(std::move(act)); }

}  // namespace

class SlotDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void itemsAndNames_data();
  void itemsAndNames();
  void choices_data();
  void choices();
  void everyShowingStartsAtTheFirstSlot();
  void realEscapeAndOk();
};

// One row per kind gives the expected object name, combo name and item list. The routes are built
// as "Route 1" to "Route 12", so their last index is 11. There are 2 audio items and 14 help
// items, giving last indexes 1 and 13; choices_data relies on these.
void SlotDialogsTest::itemsAndNames_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("combo");
  QTest::addColumn<QStringList>("items");
  QStringList routes;
  for (int i = 1; i <= 12; ++i) routes << QString("Route %1").arg(i);
  QTest::newRow("routes") << 0 << "srteupdown"
                          << "cbRoute" << routes;
  QTest::newRow("audio") << 1 << "sauupdown"
                         << "cbAudio" << QStringList({"User 1", "User 2"});
  QTest::newRow("helps") << 2 << "shlupdown"
                         << "cbHelp"
                         << QStringList(
                                {"USR - User help", "UK - English help", "ITA - Italian help",
                                 "ESP - Spanish help", "DEU - German help", "FRA - French help",
                                 "CZE - Czech help", "HUN - Hungarian help", "PLN - Polland help",
                                 "GRK - Greek help", "TRK - Turkish help", "LN1", "LN2", "LN3"});
}

void SlotDialogsTest::itemsAndNames() {
  QFETCH(int, kind);
  QFETCH(QString, name);
  QFETCH(QString, combo);
  QFETCH(QStringList, items);
  Family f(kind);
  SlotDialog& d = *f.dialog;
  QCOMPARE(d.objectName(), name);
  QCOMPARE(d.Combo()->objectName(), combo);
  // The accessor and the named child must be the same widget, not just widgets with the same name.
  QCOMPARE(Child<QComboBox>(d, combo), d.Combo());
  QCOMPARE(Items(d.Combo()), items);
  QVERIFY(!d.Combo()->isEditable());  // no text that is none of the slots
  QCOMPARE(Child<QPushButton>(d, "pnCancel")->text(), QString("Cancel"));
  QCOMPARE(Child<QPushButton>(d, "pnOK")->text(), QString("OK"));
  QCOMPARE(Child<QLabel>(d, "lbDescription"), d.Description());
  // Both the close hint and the minimise/maximise hints must be absent, so the dialog can only be
  // left through its buttons or Escape.
  QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
  QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
  QVERIFY(d.isModal());

  // Caption and description from the caller; every control carries a name.
  ScriptedDialogs dialogs;
  QString title, description, heard;
  // The scripted service calls this answer in place of a modal loop. It records the caption, the
  // label text and what HeardName reports for the label while the dialog is up, then returns
  // Rejected so Choose ends without a choice.
  dialogs.QueueDialog([&](QDialog& shown) {
    title = shown.windowTitle();
    description = d.Description()->text();
    heard = sky::test::HeardName(d.Description());
    return int(QDialog::Rejected);
  });
  // This overload takes the caption and description as texts. The other tests pass a prompt
  // constant instead.
  d.Choose(dialogs, "Help download", "Select which help download.");
  QCOMPARE(title, QString("Help download"));
  QCOMPARE(description, QString("Select which help download."));
  QCOMPARE(heard, QString("Select which help download."));
  QCOMPARE(d.Combo()->accessibleName(), QString("Select which help download."));
  // Only combos and push buttons are required to have a non-empty accessible name. QVERIFY2 prints
  // the object name of the first one that fails.
  for (QWidget* w : d.findChildren<QWidget*>()) {
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
      QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
  }
  // Exactly one dialog record shows that Choose displayed the dialog once.
  QCOMPARE(dialogs.Texts(DialogRecord::Kind::Dialog).size(), std::size_t(1));
}

// Three kinds times seven outcomes make 21 rows. For example, kind 2 with "Escape" gets the tag
// "helps: Escape", selects 1, closes with reject and expects -1.
void SlotDialogsTest::choices_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("select");  // -1: leave the first slot
  QTest::addColumn<int>("close");   // 0 OK, 1 Cancel, 2 reject (Escape), 3 accept without OK
  QTest::addColumn<int>("chosen");
  // Each entry is the highest index of that kind's list in itemsAndNames_data: 12 routes give 11,
  // 2 audio items give 1, 14 helps give 13.
  const int lasts[] = {11, 1, 13};
  const char* names[] = {"routes", "audio", "helps"};
  for (int kind = 0; kind < 3; ++kind) {
    auto row = [&](const char* what) -> QTestData& {
      return QTest::newRow(QString("%1: %2").arg(names[kind], what).toUtf8().constData());
    };
    // Untouched OK expects 0 because every showing starts at the first slot, which
    // everyShowingStartsAtTheFirstSlot checks separately.
    row("OK untouched") << kind << -1 << 0 << 0;
    row("OK on the last slot") << kind << lasts[kind] << 0 << lasts[kind];
    row("OK on slot 1") << kind << 1 << 0 << 1;
    // Moving to the last slot and then pressing Cancel still gives -1, so a selection counts only
    // when OK closes the dialog.
    row("Cancel on the last slot") << kind << lasts[kind] << 1 << -1;
    row("Cancel untouched") << kind << -1 << 1 << -1;
    row("Escape") << kind << 1 << 2 << -1;
    // accept() called directly, without the OK button, also gives -1. The choice is therefore tied
    // to the OK click, not to the Accepted result.
    row("closed without OK") << kind << 1 << 3 << -1;
  }
}

void SlotDialogsTest::choices() {
  QFETCH(int, kind);
  QFETCH(int, select);
  QFETCH(int, close);
  QFETCH(int, chosen);
  Family f(kind);
  SlotDialog& d = *f.dialog;
  ScriptedDialogs dialogs;
  dialogs.QueueDialog([&](QDialog& shown) {
    // A select of -1 leaves the combo as it was shown.
    if (select >= 0) d.Combo()->setCurrentIndex(select);
    switch (close) {
      case 0:
        Child<QPushButton>(shown, "pnOK")->click();
        break;
      case 1:
        Child<QPushButton>(shown, "pnCancel")->click();
        break;
      case 2:
        shown.reject();
        break;
      default:
        shown.accept();
        break;
    }
    // Returning the dialog's own result hands back whatever code the click or call above ended it
    // with.
    return shown.result();
  });
  // The same help prompt is used for every kind. The prompt supplies only the caption and
  // description, not the items.
  const int result = d.Choose(dialogs, sky::app::kHelpUploadPrompt);
  QCOMPARE(result, chosen);
  // The return value, the field and Result() must all agree. The -1 rows therefore also prove that
  // the start value 7 was overwritten.
  QCOMPARE(int(f.field), chosen);
  QCOMPARE(int(d.Result()), chosen);
  // The queued answer must have been consumed, which shows that the dialog was actually shown.
  QVERIFY(dialogs.AllAnswersUsed());
}

// The first showing picks index 9 and presses OK. The second must still open at index 0, and the
// field must keep 9 while the dialog is open.
void SlotDialogsTest::everyShowingStartsAtTheFirstSlot() {
  Family f(0);
  SlotDialog& d = *f.dialog;
  ScriptedDialogs dialogs;
  int shownIndex = -2;
  std::int16_t fieldWhileShown = -2;
  dialogs.QueueDialog([&](QDialog& shown) {
    d.Combo()->setCurrentIndex(9);
    Child<QPushButton>(shown, "pnOK")->click();
    return shown.result();
  });
  QCOMPARE(d.Choose(dialogs, sky::app::kRouteDownloadPrompt), 9);
  QCOMPARE(f.field, std::int16_t(9));
  dialogs.QueueDialog([&](QDialog& shown) {
    shownIndex = d.Combo()->currentIndex();
    fieldWhileShown = f.field;  // the last choice until the dialog closes
    Child<QPushButton>(shown, "pnOK")->click();
    return shown.result();
  });
  // The second showing uses a different prompt, so the caption and description are also checked to
  // have been replaced.
  QCOMPARE(d.Choose(dialogs, sky::app::kRouteUploadPrompt), 0);
  QCOMPARE(shownIndex, 0);
  QCOMPARE(fieldWhileShown, std::int16_t(9));
  QCOMPARE(d.windowTitle(), QString("Route Upload"));
  QCOMPARE(d.Description()->text(), QString("Select which route upload."));
}

// The real modal dialog: Escape cancels; OK after choosing with the keyboard.
void SlotDialogsTest::realEscapeAndOk() {
  // The real service runs the dialog's own modal loop. WhenModal acts once the modal widget has
  // appeared.
  sky::app::QtDialogService dialogs;
  Family f(1);
  SlotDialog& d = *f.dialog;
  bool sawDialog = false;
  // sawDialog is true only if the modal widget is this very dialog and it is visible. Escape then
  // goes through QDialog's own key handling, which rejects it.
  WhenModal([&](QWidget* w) {
    sawDialog = w == &d && d.isVisible();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  QCOMPARE(d.Choose(dialogs, sky::app::kAudioDownloadPrompt), -1);
  QVERIFY(sawDialog);
  // Escape writes -1 over the start value 7.
  QCOMPARE(f.field, std::int16_t(-1));
  QVERIFY(!d.isVisible());

  // Each showing starts at slot 0, so one Down press moves to slot 1, "User 2", before OK is
  // clicked.
  WhenModal([&](QWidget*) {
    d.Combo()->setFocus();
    QTest::keyClick(d.Combo(), Qt::Key_Down);
    Child<QPushButton>(d, "pnOK")->click();
  });
  QCOMPARE(d.Choose(dialogs, sky::app::kAudioUploadPrompt), 1);
  QCOMPARE(f.field, std::int16_t(1));
  QCOMPARE(d.windowTitle(), QString("Audio upload"));
  QCOMPARE(d.Description()->text(), QString("Please select where upload your audio."));
}

SKYBENCH_WINDOW_TEST_MAIN(SlotDialogsTest)
#include "test_slot_dialogs.moc"
