/*
 * Named text styles kept in insertion order in one vector and found by linear name search; Save
 * overwrites an existing name in place, so each name appears at most once.
 */
#include "uPDFTextStyle.h"

void TPDFTextStyles::Save(std::string_view name, const TPDFTextStyle& style) {
  for (auto& item : Items_)
    if (item.first == name) {
      item.second = style;
      return;
    }
  Items_.emplace_back(std::string(name), style);
}

// The pointer points into the vector, so a later Save of a new name or any Remove may leave it
// dangling.
const TPDFTextStyle* TPDFTextStyles::Find(std::string_view name) const {
  for (const auto& item : Items_)
    if (item.first == name) return &item.second;
  return nullptr;
}

bool TPDFTextStyles::Remove(std::string_view name) {
  for (auto it = Items_.begin(); it != Items_.end(); ++it)
    if (it->first == name) {
      Items_.erase(it);
      return true;
    }
  return false;
}

// Only the pointer is cleared; the styles stay saved with all their other settings.
void TPDFTextStyles::ForgetFont(const TPDFFont* font) {
  for (auto& item : Items_)
    if (item.second.Font == font) item.second.Font = nullptr;
}
