/*
 * Edits the three polar values A, B, C of a row, which live only in the three value labels:
 * SetValues fills them and Values reads them back as bytes. Calculate reads the six edits as three
 * speed/sink pairs, checks them, converts them with the dialog's units and fits them with PCalc.
 * When the fit is taken, it writes the new values and their glide ratio into the labels. FormShow
 * derives the ratio it shows from the labels, so it is called after SetValues. Confirm and Cancel
 * only set the result, and the caller then reads Values.
 */
#include "app/PolarEditDialog.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/ShownText.h"
#include "data/Errors.h"
#include "data/PolarEntry.h"
#include "ui_PolarEditDialog.h"

namespace sky::app {

namespace {

// What the glide ratio label shows when there is no ratio.
const char* const kNoGlideRatio = "    ";

}  // namespace

TSPolarEdit::TSPolarEdit(Prompter& prompter, int speedUnits, int units, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TSPolarEdit>()),
      prompter_(prompter),
      speedUnits_(speedUnits),
      units_(units) {
  ui_->setupUi(this);
  setModal(true);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  for (QLabel* value : {ui_->lbp1a, ui_->lbp1b, ui_->lbp1c})
    value->setStyleSheet(
        QStringLiteral("QLabel { background-color: grey; color: white; font-weight: bold; }"));
  // A form file drops a text of blanks only.
  ui_->lbld1->setText(QString::fromLatin1(kNoGlideRatio));
  // The hints name the unit the points are typed in.
  const QString speedHint =
      speedUnits_ == kSpeedMph ? QStringLiteral("mp/h") : QStringLiteral("Km/h");
  // Any units value other than 1 is taken as metres, so the sink hints then name m/s.
  const QString sinkHint = units_ == 1 ? QStringLiteral("ft/s") : QStringLiteral("m/s");
  for (QLineEdit* speed : {ui_->edp1sp1, ui_->edp1sp2, ui_->edp1sp3}) speed->setToolTip(speedHint);
  for (QLineEdit* sink : {ui_->edp1si1, ui_->edp1si2, ui_->edp1si3}) sink->setToolTip(sinkHint);

  connect(ui_->pncalculate, &QPushButton::clicked, this, [this] { btcalcp1Click(); });
  connect(ui_->pnclear, &QPushButton::clicked, this, [this] { pnclearClick(); });
  connect(ui_->pncancel, &QPushButton::clicked, this, [this] { pncancelClick(); });
  connect(ui_->pnconfirm, &QPushButton::clicked, this, [this] { pnconfirmClick(); });
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TSPolarEdit::~TSPolarEdit() = default;

void TSPolarEdit::SetValues(const std::array<std::string, 3>& values) {
  ui_->lbp1a->setText(ShownText(values[0]));
  ui_->lbp1b->setText(ShownText(values[1]));
  ui_->lbp1c->setText(ShownText(values[2]));
}

std::array<std::string, 3> TSPolarEdit::Values() const {
  return {TextBytes(ui_->lbp1a->text()), TextBytes(ui_->lbp1b->text()),
          TextBytes(ui_->lbp1c->text())};
}

void TSPolarEdit::UpdateLDLabel(QLabel& label, const PolarCoefficients& polar) {
  const std::optional<std::string> text = GlideRatioText(polar);
  // Without a ratio the label shows the same four blanks the constructor sets.
  label.setText(ShownText(text ? *text : std::string(kNoGlideRatio)));
}

void TSPolarEdit::FormShow() {
  for (QLineEdit* edit :
       {ui_->edp1sp1, ui_->edp1sp2, ui_->edp1sp3, ui_->edp1si1, ui_->edp1si2, ui_->edp1si3})
    edit->clear();
  const std::array<std::string, 3> values = Values();
  const std::optional<PolarCoefficients> polar = PolarValuesOf(values);
  // A value of "0000" keeps the ratio unshown even though it parses; in that case, or when the
  // values do not parse, the label keeps whatever it showed before, such as the blanks or an
  // earlier ratio.
  if (polar && values[0] != "0000" && values[1] != "0000" && values[2] != "0000")
    UpdateLDLabel(*ui_->lbld1, *polar);
  ui_->lbspeeddesc->setText(QStringLiteral("%1 %2").arg(
      speedUnits_ == kSpeedMph ? QStringLiteral("Speed units mp/h")
                               : QStringLiteral("Speed units km/h"),
      units_ == 1 ? QStringLiteral("Sink units ft/s") : QStringLiteral("Sink units mt/s")));
}

void TSPolarEdit::btcalcp1Click() {
  // Speeds come first and sinks after, so field i pairs with field i + 3, and the index that
  // FirstInvalidPolarField returns is used as a position in this array to place the focus.
  QLineEdit* const fields[] = {ui_->edp1sp1, ui_->edp1sp2, ui_->edp1sp3,
                               ui_->edp1si1, ui_->edp1si2, ui_->edp1si3};
  PolarEntryTexts texts;
  for (std::size_t i = 0; i < 3; ++i) {
    texts.Speeds[i] = TextBytes(fields[i]->text());
    texts.Sinks[i] = TextBytes(fields[i + 3]->text());
  }
  const int invalid = FirstInvalidPolarField(texts);
  if (invalid >= 0) {
    prompter_.Warn(PolarFieldInvalidMessage());
    fields[invalid]->setFocus();
    return;
  }
  std::array<PolarPoint, 3> points;
  // A conversion failure shows its message and leaves the value labels and the ratio untouched.
  try {
    points = PolarPoints(texts, speedUnits_, units_);
  } catch (const ConversionError& e) {
    prompter_.Error(e.what());
    return;
  }
  const PolarFit fit = PCalc(points);
  // Speeds that do not increase end the calculation silently, without the warning that the other
  // refused fits give.
  if (fit.Status == PolarFitStatus::SpeedsNotIncreasing) return;
  if (fit.Refused()) {
    prompter_.Warn(kPolarFitRefused);
    return;
  }
  SetValues(
      {PolarValueText(fit.Values.A), PolarValueText(fit.Values.B), PolarValueText(fit.Values.C)});
  UpdateLDLabel(*ui_->lbld1, fit.Values);
}

void TSPolarEdit::pnclearClick() {
  for (QLineEdit* edit :
       {ui_->edp1sp1, ui_->edp1sp2, ui_->edp1sp3, ui_->edp1si1, ui_->edp1si2, ui_->edp1si3})
    edit->clear();
  // Clear also empties the glide ratio label, so it no longer holds the four blanks.
  for (QLabel* label : {ui_->lbp1a, ui_->lbp1b, ui_->lbp1c, ui_->lbld1}) label->clear();
}

void TSPolarEdit::pncancelClick() { reject(); }

void TSPolarEdit::pnconfirmClick() { accept(); }

}  // namespace sky::app
