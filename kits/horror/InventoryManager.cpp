/*
 * Keeps an ordered list of unique item names and mirrors it in the preference store. awake
 * rebuilds the list from the stored text, and each successful add or remove writes the whole list
 * back, while Clear deletes the key.
 */
#include "kits/horror/InventoryManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"

namespace ah {

AH_REFLECT(InventoryManager) {
  t.field(AH_FIELD(storeKey));
  t.field(AH_FIELD(capacity));
  t.method("Clear", &InventoryManager::Clear);
}

namespace {
// Items are kept one a line.
constexpr char kSeparator = '\n';
}  // namespace

void InventoryManager::awake() {
  items_.clear();
  const std::string kept = prefs().getString(storeKey);
  size_t from = 0;
  // For "a\nb", size 3, the pieces start at 0 and 2; from then becomes 4 and the loop ends. Empty
  // text gives one blank piece, which is dropped.
  while (from <= kept.size()) {
    const size_t to = std::min(kept.find(kSeparator, from), kept.size());
    std::string item = kept.substr(from, to - from);
    // A damaged list (blank lines, repeats, more than fit) loses only what cannot be held.
    if (!item.empty() && !HasItem(item) && int(items_.size()) < capacity) {
      items_.push_back(std::move(item));
    }
    from = to + 1;
  }
}

bool InventoryManager::AddItem(const std::string& item) {
  // A line break inside a name would split it into two items at the next load.
  if (item.empty() || item.find(kSeparator) != std::string::npos) {
    Log::warningf("{}: inventory item name \"{}\" cannot be kept", gameObject().path(), item);
    return false;
  }
  if (HasItem(item) || int(items_.size()) >= capacity) return false;
  items_.push_back(item);
  save();
  return true;
}

bool InventoryManager::RemoveItem(const std::string& item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return false;
  items_.erase(it);
  save();
  return true;
}

bool InventoryManager::HasItem(const std::string& item) const {
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}

void InventoryManager::Clear() {
  items_.clear();
  prefs().deleteKey(storeKey);
}

void InventoryManager::save() const {
  std::string kept;
  for (const std::string& item : items_) {
    // Separators go only between names, so none trails the last one.
    if (!kept.empty()) kept += kSeparator;
    kept += item;
  }
  prefs().setString(storeKey, kept);
}

}  // namespace ah
