// The real dialog service, driven the way a user would: message boxes, the
// save dialog's name, suffix and filter, and the options dialog run from the
// window's button.
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/AppSettings.h"
#include "app/DialogService.h"
#include "app/MainWindow.h"
#include "support/WhenModal.h"
#include "support/WindowSandbox.h"

using sky::app::FileDialogRequest;
using sky::app::QtDialogService;
using sky::test::WindowSandbox;

using sky::test::WhenModal;

// Runs the real QtDialogService with real Qt boxes. WhenModal arms a callback for the next modal
// of the given type, so each one is armed before the call that blocks on that modal.
class RealDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void questionAnswersYesAndNo();
  void saveDialogAddsSuffixAndReportsFilter();
  void cancelledFileDialog();
  void optionsButtonRunsTheDialog();
};

void RealDialogsTest::questionAnswersYesAndNo() {
  QtDialogService dialogs;
  QString shown;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  // AskYesNo returns true only when Yes is clicked; the No box below makes it false.
  QVERIFY(dialogs.AskYesNo("Current route file is new. Do you want discart changes?"));
  QCOMPARE(shown, QString("Current route file is new. Do you want discart changes?"));

  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  QVERIFY(!dialogs.AskYesNo("Again?"));

  bool onlyOk = false;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    // Warn must show a warning icon with exactly one button, Ok.
    onlyOk = box->buttons().size() == 1 && box->button(QMessageBox::Ok) != nullptr &&
             box->icon() == QMessageBox::Warning;
    box->button(QMessageBox::Ok)->click();
  });
  dialogs.Warn("You must choose at least one flight.");
  QVERIFY(onlyOk);
}

void RealDialogsTest::saveDialogAddsSuffixAndReportsFilter() {
  WindowSandbox box;
  QtDialogService dialogs;
  FileDialogRequest r;
  r.Title = "Save flight file as";
  r.Folder = box.Root();
  r.Filters = {{"Kestrix flight file", "*.kxf"},
               {"FAI signed igc file", "*.igc"},
               {"Google earth kmz file", "*.kmz"}};
  // The filter index is 1-based. It starts on the first filter here, and choosing combo entry 2
  // below turns it into 3.
  r.FilterIndex = 1;
  r.DefaultSuffix = ".kxf";
  r.FileName = "FL-20150721-1005";
  QString title;
  QStringList filters;
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    title = d->windowTitle();
    filters = d->nameFilters();
    // Chosen as a user does, in the file type list.
    auto* types = d->findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types != nullptr);
    types->setCurrentIndex(2);
    // setCurrentIndex alone emits no activation, so both activation signals are sent, as a user's
    // choice in the list would send them.
    emit types->activated(2);
    emit types->textActivated(types->itemText(2));
    static_cast<QDialog*>(d)->accept();
  });
  QVERIFY(dialogs.SaveFile(r));
  QCOMPARE(title, QString("Save flight file as"));
  QCOMPARE(filters, QStringList({"Kestrix flight file (*.kxf)", "FAI signed igc file (*.igc)",
                                 "Google earth kmz file (*.kmz)"}));
  QCOMPARE(r.FilterIndex, 3);
  // The chosen filter's suffix, .kmz, replaces the default .kxf, and the folder is put in front of
  // the name.
  QCOMPARE(QString::fromStdString(r.FileName),
           QString::fromStdString(box.Root() + "/FL-20150721-1005.kmz"));
}

void RealDialogsTest::cancelledFileDialog() {
  WindowSandbox box;
  QtDialogService dialogs;
  FileDialogRequest r;
  r.Title = "Open kestrix flight file";
  r.Folder = box.Root();
  r.Filters = {{"Kestrix flight file", "*.kxf"}};
  WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
  QVERIFY(!dialogs.OpenFile(r));
  // A cancelled dialog returns false and leaves FileName empty.
  QVERIFY(r.FileName.empty());
}

void RealDialogsTest::optionsButtonRunsTheDialog() {
  WindowSandbox box;
  // The window is built directly rather than through the sandbox, so its dialogs are real ones;
  // the sandbox still provides the settings path checked below.
  sky::app::TSMain w;  // the real dialogs
  w.show();
  WhenModal<QDialog>([](QDialog* d) {
    d->findChild<QRadioButton*>("rgspeedunits1")->setChecked(true);
    d->findChild<QPushButton*>("pnconfirm")->click();
  });
  w.findChild<QPushButton*>("pnoptions")->click();
  // The option chosen in the dialog reaches the window state and is written to the settings file.
  QCOMPARE(w.State().SpeedUnits, std::int16_t(1));
  QCOMPARE(sky::IniFile(box.SettingsPath()).ReadInteger("Application", "SpeedUnits", -1), 1);
}

SKYBENCH_WINDOW_TEST_MAIN(RealDialogsTest)
#include "test_real_dialogs.moc"
