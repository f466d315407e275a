#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The kit's own inventory: named items its puzzle pieces give and take, kept in the store under
// the kit's key so they last between runs. The game's hand items are separate and never pass
// through it.
class InventoryManager : public Behaviour {
  AH_COMPONENT(InventoryManager, Behaviour)

 public:
  std::string storeKey = "horrorkit.inventory";
  int capacity = 12;

  // False when the item is held already, the inventory is full, or the name cannot be kept.
  bool AddItem(const std::string& item);
  bool RemoveItem(const std::string& item);
  bool HasItem(const std::string& item) const;
  void Clear();
  const std::vector<std::string>& items() const { return items_; }

  void awake() override;

 private:
  void save() const;
  std::vector<std::string> items_;
};

}  // namespace ah
