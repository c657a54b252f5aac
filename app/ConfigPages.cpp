/*
 * Builds one line per row of ConfigParams, a caption, a value control and a unit caption, into the
 * scroll area that ConfigPageOf picks. The control pointers are kept by row index so that the
 * ConfigEditor getters and setters can find a control by the row's code. Each setter and
 * ApplyUnits hold a ProgramSet guard for the duration of their change. Because of that, the change
 * signals they cause reach UserEdit but raise no EditingDone. The object also filters the wheel
 * events of the spin edits and lists.
 */
#include "app/ConfigPages.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/ShownText.h"
#include "data/ConfigImageCodec.h"

namespace sky::app {
namespace {

// Geometry of one line, in pixels.
constexpr int kLineHeight = 30;
constexpr int kCaptionLeft = 4;
constexpr int kCaptionGap = 16;     // between the longest caption and the values
constexpr int kSpinWidth = 84;      // spin edits and drop-down lists
constexpr int kMinTextWidth = 110;  // the six-character texts
constexpr int kButtonSize = 22;     // the polar row's ".." and "C"
constexpr int kUnitGap = 8;

// A polar text kept by its input mask: three groups of four digits, the
// points part of the text, a missing digit shown as "_".
const char* const kPolarMask = "9999.9999.9999;_";

// The font is fixed-pitch so captions line up in columns; the base font's point size is used, or 9
// when pointSizeF is not positive, as for a font sized in pixels.
QFont CaptionFont(const QFont& base) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : 9.0);
  return font;
}

// Only "CE" rows are polar rows, and each one gets an input-masked edit and the two buttons.
bool IsPolarRow(const TConfigAddr& row) { return row.Control == "CE"; }

EditReading ReadingOf(const TConfigAddr& row) {
  // A polar edit is read with its blanks, so an incomplete group stays
  // incomplete (and fails the encoding) instead of losing its gaps.
  return IsPolarRow(row) ? EditReading::DisplayedText : EditReading::Text;
}

// Spin edits and lists change their value on a wheel turn; on a page that
// scrolls they do so only once the user has clicked or tabbed into them.
void TakeWheelOnlyWithFocus(QWidget* control, QObject* filter) {
  // StrongFocus takes the focus on a click or Tab but not on a wheel turn, which is what the
  // filter's focus test depends on.
  control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(filter);
}

// A control whose hint is 24 pixels tall gets y = 3; a taller hint is cut to 26 pixels, so y = 2.
void PlaceVertically(QWidget* w, int x, int width) {
  const int height = std::min(w->sizeHint().height(), kLineHeight - 4);
  w->setGeometry(x, (kLineHeight - height) / 2, width, height);
}

}  // namespace

ConfigPages::ConfigPages(QObject* parent) : QObject(parent) {}

void ConfigPages::Build(QScrollArea* mainPage, QScrollArea* advancedPage,
                        QScrollArea* variometerPage, int units) {
  units_ = units;
  QScrollArea* const pages[] = {mainPage, advancedPage, variometerPage};

  // Every caption and every unit text decides the columns, so that the lines
  // of all three pages align and no text is cut.
  const QFont captionFont = CaptionFont(mainPage->font());
  const QFontMetrics captionMetrics(captionFont);
  // The widths cover both units, so a later ApplyUnits only needs to change the label texts, not
  // the positions.
  int captionWidth = 0, unitWidth = 0;
  for (const TConfigAddr& row : ConfigParams) {
    captionWidth = std::max(captionWidth, captionMetrics.horizontalAdvance(ShownText(row.Caption)));
    for (int u : {0, 1})
      unitWidth = std::max(
          unitWidth, captionMetrics.horizontalAdvance(ShownText(UnitCaption(row.UnitText, u))));
  }
  // With a caption width of 200, values start at 220 and units at 312.
  const int valueLeft = kCaptionLeft + captionWidth + kCaptionGap;
  const int unitLeft = valueLeft + kSpinWidth + kUnitGap;
  const QFontMetrics editMetrics(mainPage->font());
  const int polarWidth = editMetrics.horizontalAdvance(QStringLiteral("0000.0000.0000")) + 16;
  // The line is wide enough for whichever is wider, the unit column or the polar edit with its two
  // buttons and their gaps.
  const int lineWidth =
      std::max(unitLeft + unitWidth, valueLeft + polarWidth + 2 * (kButtonSize + 2)) + kUnitGap;

  for (std::size_t i = 0; i < ConfigParams.size(); ++i) {
    const TConfigAddr& row = ConfigParams[i];
    // This relies on ConfigPageOf's values, taken as integers, being 0, 1 and 2 in the order of
    // the pages array.
    QScrollArea* page = pages[static_cast<int>(ConfigPageOf(row))];
    QWidget* contents = page->widget();

    auto* line = new QWidget(contents);
    line->setObjectName(QStringLiteral("CfgLine") + ShownText(row.Code));
    line->setFixedHeight(kLineHeight);
    line->setMinimumWidth(lineWidth);
    // CfgPanels, CfgCaptions, CfgUnitLabels and controls_ all share the index of ConfigParams.
    CfgPanels[i] = line;

    auto* caption = new QLabel(ShownText(row.Caption), line);
    caption->setFont(captionFont);
    PlaceVertically(caption, kCaptionLeft, captionWidth + 2);
    CfgCaptions[i] = caption;

    controls_[i] = BuildValueControl(row, line, valueLeft, units);
    if (IsPolarRow(row)) {
      QWidget* edit = controls_[i];
      const QString code = ShownText(row.Code);
      auto* calc = new QPushButton(QStringLiteral(".."), line);
      calc->setObjectName(QStringLiteral("B") + code);
      calc->setToolTip(QStringLiteral("Calculate values"));
      // The buttons are placed from the edit's geometry, so BuildValueControl must already have
      // placed it.
      calc->setGeometry(edit->geometry().right() + 3, (kLineHeight - kButtonSize) / 2, kButtonSize,
                        kButtonSize);
      auto* clear = new QPushButton(QStringLiteral("C"), line);
      clear->setObjectName(QStringLiteral("C") + code);
      clear->setToolTip(QStringLiteral("Clear"));
      clear->setGeometry(calc->geometry().right() + 2, (kLineHeight - kButtonSize) / 2, kButtonSize,
                         kButtonSize);
      // Each lambda holds its own copy of the code, so the signal names the row whose button was
      // clicked.
      connect(calc, &QPushButton::clicked, this, [this, code] { emit PolarCalcClicked(code); });
      connect(clear, &QPushButton::clicked, this, [this, code] { emit PolarDefaultClicked(code); });
    }

    auto* unit = new QLabel(ShownText(UnitCaption(row.UnitText, units)), line);
    unit->setFont(captionFont);
    PlaceVertically(unit, unitLeft, unitWidth + 2);
    CfgUnitLabels[i] = unit;

    contents->layout()->addWidget(line);
  }
  // The stretch goes after the last line, so the lines stay packed at the top of each page; the
  // cast assumes the contents layout is a QVBoxLayout.
  for (QScrollArea* page : pages)
    static_cast<QVBoxLayout*>(page->widget()->layout())->addStretch(1);
}

QWidget* ConfigPages::BuildValueControl(const TConfigAddr& row, QWidget* line, int x, int units) {
  const QString code = ShownText(row.Code);
  QWidget* control = nullptr;
  if (row.Control == "SP") {
    const SpinLimits limits = ShownLimits(row, units);
    // Float and "dec" rows get a double spin edit with the limits' decimals; other rows get an
    // integer spin edit with rounded limits, so Min 0.4 becomes 0 and Max 99.6 becomes 100.
    if (row.ValueType == "float" || row.ValueType == "dec") {
      auto* spin = new QDoubleSpinBox(line);
      // The C locale makes the decimal point always '.', whatever the system locale.
      spin->setLocale(QLocale::c());
      spin->setDecimals(limits.Decimals);
      spin->setRange(limits.Min, limits.Max);
      spin->setSingleStep(limits.Step);
      spin->setValue(limits.Default);
      // valueChanged also fires when the program sets a value, which is why the setters hold a
      // ProgramSet.
      connect(spin, &QDoubleSpinBox::valueChanged, this, &ConfigPages::UserEdit);
      control = spin;
    } else {
      auto* spin = new QSpinBox(line);
      spin->setLocale(QLocale::c());
      spin->setRange(static_cast<int>(std::lround(limits.Min)),
                     static_cast<int>(std::lround(limits.Max)));
      spin->setSingleStep(1);
      spin->setValue(static_cast<int>(std::lround(limits.Default)));
      connect(spin, &QSpinBox::valueChanged, this, &ConfigPages::UserEdit);
      control = spin;
    }
    PlaceVertically(control, x, kSpinWidth);
    TakeWheelOnlyWithFocus(control, this);
  } else if (row.Control == "CB") {
    auto* list = new QComboBox(line);
    list->setEditable(false);
    for (const std::string& item : ParamItems(row)) list->addItem(ShownText(item));
    // The row's default is used as the list's starting item index.
    list->setCurrentIndex(static_cast<int>(row.Default));
    connect(list, &QComboBox::currentIndexChanged, this, &ConfigPages::UserEdit);
    PlaceVertically(list, x, kSpinWidth);
    TakeWheelOnlyWithFocus(list, this);
    control = list;
  } else if (row.Control == "CE" || row.Control == "ED") {
    auto* edit = new QLineEdit(line);
    const QFontMetrics metrics(edit->font());
    if (IsPolarRow(row)) {
      edit->setInputMask(QString::fromLatin1(kPolarMask));
      // The polar edit starts at row.Items, the same text that RestorePolarDefault puts back.
      edit->setText(ShownText(row.Items));
      PlaceVertically(edit, x, metrics.horizontalAdvance(QStringLiteral("0000.0000.0000")) + 16);
    } else {
      edit->setMaxLength(6);
      PlaceVertically(
          edit, x,
          std::max(kMinTextWidth, metrics.horizontalAdvance(QStringLiteral("WWWWWW")) + 16));
    }
    connect(edit, &QLineEdit::textEdited, this, &ConfigPages::UserEdit);
    control = edit;
  } else {
    // A null control gets no object name, and Require throws for its code.
    return nullptr;  // no row of another kind exists
  }
  control->setObjectName(code);
  return control;
}

bool ConfigPages::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* control = qobject_cast<QWidget*>(watched);
    // Returning true keeps an unfocused control from seeing the wheel turn; a focused control gets
    // the event as usual.
    if (control != nullptr && !control->hasFocus()) {
      event->ignore();  // passed on to the scrolling page
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void ConfigPages::UserEdit() {
  // A count above zero means a program set is in progress somewhere up the call stack.
  if (programSets_ == 0) emit EditingDone();
}

void ConfigPages::ApplyUnits(int units) {
  // The guard covers the case where setRange clamps a value: the change signal that follows must
  // not count as an edit.
  ProgramSet guard(*this);
  units_ = units;
  for (std::size_t i = 0; i < ConfigParams.size(); ++i) {
    const TConfigAddr& row = ConfigParams[i];
    if (CfgUnitLabels[i] != nullptr)
      CfgUnitLabels[i]->setText(ShownText(UnitCaption(row.UnitText, units)));
    // Only spin edits in the altitude unit get new bounds; every row's unit label is captioned
    // again.
    if (row.Control != "SP" || !UsesAltitudeUnit(row)) continue;
    const SpinLimits limits = ShownLimits(row, units);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(controls_[i])) {
      spin->setRange(limits.Min, limits.Max);
    } else if (auto* ispin = qobject_cast<QSpinBox*>(controls_[i])) {
      ispin->setRange(static_cast<int>(std::lround(limits.Min)),
                      static_cast<int>(std::lround(limits.Max)));
    }
  }
}

// ConfigParams.size() means that no row matched.
std::size_t ConfigPages::RowIndex(const std::string& code) const {
  for (std::size_t i = 0; i < ConfigParams.size(); ++i)
    if (SameCode(ConfigParams[i].Code, code)) return i;
  return ConfigParams.size();
}

QWidget* ConfigPages::FindControl(const std::string& code) const {
  const std::size_t i = RowIndex(code);
  return i < ConfigParams.size() ? controls_[i] : nullptr;
}

// Require("X", "text") accepts a "CE" or "ED" row, while asking an "SP" row for "CB" throws
// logic_error; an unknown code or a row without a control throws out_of_range.
QWidget* ConfigPages::Require(const std::string& code, std::string_view kind) const {
  const std::size_t i = RowIndex(code);
  if (i >= ConfigParams.size() || controls_[i] == nullptr)
    throw std::out_of_range("No configuration control named " + code);
  const std::string_view control = ConfigParams[i].Control;
  const bool textKind = kind == "text" && (control == "CE" || control == "ED");
  if (control != kind && !textKind)
    throw std::logic_error("Control " + code + " is not of kind " + std::string(kind));
  return controls_[i];
}

double ConfigPages::GetValue(const std::string& code) const {
  QWidget* w = Require(code, "SP");
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) return spin->value();
  // Every "SP" row holds either a QDoubleSpinBox or a QSpinBox, so the cast reaches the integer
  // spin edit here.
  return static_cast<QSpinBox*>(w)->value();
}

void ConfigPages::SetValue(const std::string& code, double value) {
  QWidget* w = Require(code, "SP");
  ProgramSet guard(*this);
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
    spin->setValue(value);
  } else if (std::isfinite(value)) {
    static_cast<QSpinBox*>(w)->setValue(static_cast<int>(std::lround(value)));
  }
}

int ConfigPages::GetItemIndex(const std::string& code) const {
  return static_cast<QComboBox*>(Require(code, "CB"))->currentIndex();
}

void ConfigPages::SetItemIndex(const std::string& code, int index) {
  auto* list = static_cast<QComboBox*>(Require(code, "CB"));
  ProgramSet guard(*this);
  // An index outside the list becomes -1, which leaves the list with no item selected.
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

std::string ConfigPages::GetText(const std::string& code) const {
  auto* edit = static_cast<QLineEdit*>(Require(code, "text"));
  const TConfigAddr& row = ConfigParams[RowIndex(code)];
  // A polar text is read with its '_' blanks, so an incomplete group fails the encoding later on.
  return StoredText(edit, ReadingOf(row));
}

void ConfigPages::SetText(const std::string& code, const std::string& text) {
  auto* edit = static_cast<QLineEdit*>(Require(code, "text"));
  const TConfigAddr& row = ConfigParams[RowIndex(code)];
  ProgramSet guard(*this);
  SetStoredText(edit, text, ReadingOf(row));
}

// Unknown codes and rows that are not polar are ignored; SetText holds the guard, so no
// EditingDone follows.
void ConfigPages::RestorePolarDefault(const std::string& code) {
  const std::size_t i = RowIndex(code);
  if (i >= ConfigParams.size() || !IsPolarRow(ConfigParams[i])) return;
  SetText(code, std::string(ConfigParams[i].Items));
}

std::string ConfigPages::IncompletePolarCodes() const {
  std::string codes;
  for (std::size_t i = 0; i < ConfigParams.size(); ++i) {
    const TConfigAddr& row = ConfigParams[i];
    if (!IsPolarRow(row)) continue;
    const auto* edit = static_cast<const QLineEdit*>(controls_[i]);
    // "1234.56__.7890" shows '_', so its code is listed; the codes are joined with ", " and the
    // result is empty when every polar row is complete.
    if (edit->hasAcceptableInput() && !edit->displayText().contains(QLatin1Char('_'))) continue;
    if (!codes.empty()) codes += ", ";
    codes += row.Code;
  }
  return codes;
}

}  // namespace sky::app
