#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Weapon;
class InputController;

// On the weapon object: the player's weapons in a fixed, numbered order (scene data; an empty
// slot is allowed), the current one, the switching sequence and the pickup rules.
class WeaponInventory : public Behaviour {
  AH_COMPONENT(WeaponInventory, Behaviour)

 public:
  std::vector<Ref<Weapon>> weaponOrder;
  int currentWeapon = 0;
  int startWeapon = 0;
  int maxWeapons = 10;
  int totalWeapons = 0;  // owned weapons that count toward the total
  bool switching = false;
  Ref<Component> fpsPlayer;       // the game's player component, when there is one
  Ref<InputController> input;     // empty: found through the main camera's controller
  bool useInput = true;

  // The inventory on the main camera controller's weapon object (or among its children).
  static WeaponInventory* ofPlayer();

  Weapon* currentWeaponBehavior() const;
  Weapon* weapon(int index) const;
  int indexOf(const Weapon* w) const;
  bool full() const { return totalWeapons >= maxWeapons; }
  void recount();

  // Lowers the current weapon and raises the one at `index` (owned only). Started as a timed
  // sequence on the inventory; `switching` is set while it runs.
  Sequence SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
  void selectWeapon(int index);
  void nextWeapon(int direction);
  // Gives the weapon at `index` (or its rounds when owned). When the inventory is full, the
  // current weapon is swapped out and its index returned in `dropped`. False when refused.
  bool giveWeapon(int index, int rounds, int* dropped = nullptr);

  void awake() override;
  void start() override;
  void update() override;

 private:
  InputController* controls() const;
  SequenceHandle select_;
};

}  // namespace ah
