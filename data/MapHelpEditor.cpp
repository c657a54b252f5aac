/*
 * Stores one text per HelpKeys row at the row's table position, which RowIndex derives from the
 * pointer that FindHelpKey returns.
 */
#include "data/MapHelpEditor.h"

#include <stdexcept>

namespace sky {

std::size_t MapHelpEditor::RowIndex(const std::string& code) {
  const THelp* row = FindHelpKey(code);
  if (row == nullptr) throw std::out_of_range("No help text named " + code);
  return static_cast<std::size_t>(row - HelpKeys.data());
}

std::string MapHelpEditor::GetText(const std::string& code) const { return texts_[RowIndex(code)]; }

void MapHelpEditor::SetText(const std::string& code, const std::string& text) {
  texts_[RowIndex(code)] = text;
  ++changes_;
}

}  // namespace sky
