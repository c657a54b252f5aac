/*
 * Keeps one Control per ConfigParams row in table order, its state chosen by the row's Control
 * kind: a bounded value for "SP", an item index for "CB", a text for "CE" and "ED". Every accessor
 * goes through Find or a direct scan, and every setter bumps changes_ even when nothing changes.
 */
#include "data/MapConfigEditor.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace sky {

MapConfigEditor::MapConfigEditor(int units) {
  controls_.reserve(ConfigParams.size());
  for (const TConfigAddr& row : ConfigParams) {
    // Starts at value 0, index -1 and empty text; the lines below set only the field the kind
    // uses.
    Control c{&row, ShownLimits(row, units), static_cast<int>(ParamItems(row).size()), 0, -1, {}};
    if (row.Control == "SP") c.value = c.limits.Default;
    if (row.Control == "CB") c.index = static_cast<int>(row.Default);
    if (row.Control == "CE") c.text = std::string(row.Items);
    controls_.push_back(std::move(c));
  }
}

void MapConfigEditor::SetUnits(int units) {
  for (Control& c : controls_) {
    c.limits = ShownLimits(*c.row, units);
    // Only the value is re-bounded: with Min 0 and Max 10, a stored 12 becomes 10.
    if (c.row->Control == "SP") c.value = Bound(c, c.value);
  }
}

const MapConfigEditor::Control& MapConfigEditor::Find(const std::string& code,
                                                      std::string_view kind) const {
  for (const Control& c : controls_) {
    if (!SameCode(c.row->Code, code)) continue;
    // The first row with the code decides; a kind mismatch throws instead of searching on.
    if (c.row->Control != kind)
      throw std::logic_error("Control " + code + " is not of kind " + std::string(kind));
    return c;
  }
  throw std::out_of_range("No configuration control named " + code);
}

MapConfigEditor::Control& MapConfigEditor::Find(const std::string& code, std::string_view kind) {
  return const_cast<Control&>(std::as_const(*this).Find(code, kind));
}

double MapConfigEditor::Bound(const Control& c, double value) {
  // NaN would pass both comparisons below, so it is mapped to Min.
  if (std::isnan(value)) return c.limits.Min;
  value = RoundToDecimals(value, c.limits.Decimals);
  if (value < c.limits.Min) return c.limits.Min;
  if (value > c.limits.Max) return c.limits.Max;
  return value;
}

double MapConfigEditor::GetValue(const std::string& code) const { return Find(code, "SP").value; }

void MapConfigEditor::SetValue(const std::string& code, double value) {
  Control& c = Find(code, "SP");
  c.value = Bound(c, value);
  ++changes_;
}

int MapConfigEditor::GetItemIndex(const std::string& code) const { return Find(code, "CB").index; }

void MapConfigEditor::SetItemIndex(const std::string& code, int index) {
  Control& c = Find(code, "CB");
  // With three items, 2 stays 2 while 3 or -5 become -1, selecting nothing.
  c.index = index >= 0 && index < c.itemCount ? index : -1;
  ++changes_;
}

std::string MapConfigEditor::GetText(const std::string& code) const {
  // ED rows are served here; any other code must name a CE row, or Find throws.
  for (const Control& c : controls_)
    if (SameCode(c.row->Code, code) && c.row->Control == "ED") return c.text;
  return Find(code, "CE").text;
}

void MapConfigEditor::SetText(const std::string& code, const std::string& text) {
  for (Control& c : controls_) {
    if (SameCode(c.row->Code, code) && c.row->Control == "ED") {
      // ED texts keep at most six bytes: "ABCDEFGH" is stored as "ABCDEF".
      c.text = text.substr(0, 6);
      ++changes_;
      return;
    }
  }
  Find(code, "CE").text = text;
  ++changes_;
}

}  // namespace sky
