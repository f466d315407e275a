/*
 * Tracks which weapon is in hand and changes it through a timed sequence. Slot, next and previous
 * presses and newly gained weapons all go through selectWeapon, which checks the request and
 * starts SelectWeapon. That sequence lowers the old model, waits, swaps the active object, raises
 * the new one and tells the player's hooks. The switching flag spans it and holds off further
 * switches as well as the firing and reloading done in update. totalWeapons is a cached count, so
 * recount has to run after ownership changes.
 */
#include "kits/fps/WeaponInventory.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/InputController.h"
#include "kits/fps/PlayerHooks.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponPivot.h"

namespace ah {

AH_REFLECT(WeaponInventory) {
  t.field(AH_FIELD(weaponOrder));
  t.field(AH_FIELD(currentWeapon));
  t.field(AH_FIELD(startWeapon));
  t.field(AH_FIELD(maxWeapons));
  t.field(AH_FIELD(totalWeapons));
  t.field(AH_FIELD(switching));
  t.field(AH_FIELD(fpsPlayer));
  t.field(AH_FIELD(input));
  t.field(AH_FIELD(useInput));
  t.method("selectWeapon", &WeaponInventory::selectWeapon);
}

WeaponInventory* WeaponInventory::ofPlayer() {
  auto* cam = CameraController::main();
  if (!cam || !cam->weaponObj) return nullptr;
  return cam->weaponObj->getComponentInChildren<WeaponInventory>(true);
}

// An index out of range and an empty slot both give null, so callers need a single test.
Weapon* WeaponInventory::weapon(int index) const {
  if (index < 0 || index >= static_cast<int>(weaponOrder.size())) return nullptr;
  return weaponOrder[index].get();
}

Weapon* WeaponInventory::currentWeaponBehavior() const { return weapon(currentWeapon); }

int WeaponInventory::indexOf(const Weapon* w) const {
  for (size_t i = 0; i < weaponOrder.size(); ++i) {
    // A null argument never matches, so it cannot be mistaken for an empty slot.
    if (w && weaponOrder[i].get() == w) return static_cast<int>(i);
  }
  return -1;
}

void WeaponInventory::recount() {
  totalWeapons = 0;
  for (const auto& w : weaponOrder) {
    if (w && w->owned && w->countsTowardTotal) ++totalWeapons;
  }
}

// An assigned input wins. The fallback is looked up on each call and not stored, so it follows the
// camera controller's current player.
InputController* WeaponInventory::controls() const {
  if (input) return input.get();
  auto* cam = CameraController::main();
  return cam && cam->playerObj ? cam->playerObj->getComponent<InputController>() : nullptr;
}

void WeaponInventory::awake() { recount(); }

namespace {
// Prefers fpsPlayer, but only if that component implements PlayerHooks; otherwise the hooks are
// sought on the camera controller's player object.
void tellPlayer(WeaponInventory& inv, Weapon* w) {
  PlayerHooks* hooks = nullptr;
  if (inv.fpsPlayer) hooks = dynamic_cast<PlayerHooks*>(inv.fpsPlayer.get());
  if (!hooks) {
    if (auto* cam = CameraController::main(); cam && cam->playerObj)
      hooks = cam->playerObj->getComponent<PlayerHooks>();
  }
  if (hooks) hooks->weaponChanged(w, inv.gameObject().getComponentInChildren<WeaponPivot>());
}
}  // namespace

void WeaponInventory::start() {
  recount();
  // Only the weapon in hand is active; the start weapon is drawn without a switch.
  int first = startWeapon;
  // An empty or unowned start slot falls back to the lowest owned index. If nothing is owned,
  // first stays -1.
  if (!weapon(first) || !weapon(first)->owned) {
    first = -1;
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
      if (weaponOrder[i] && weaponOrder[i]->owned) {
        first = static_cast<int>(i);
        break;
      }
    }
  }
  // With first at -1 no index matches, so every weapon object is switched off.
  for (size_t i = 0; i < weaponOrder.size(); ++i) {
    if (weaponOrder[i]) weaponOrder[i]->gameObject().setActive(static_cast<int>(i) == first);
  }
  if (first >= 0) {
    currentWeapon = first;
    weapon(first)->setDrawn(true);
    tellPlayer(*this, weapon(first));
  }
}

Sequence WeaponInventory::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
  (void)isOffhandThrow;
  (void)endOffhandThrow;
  Weapon* next = weapon(index);
  // Tested before switching is set; leaving after that point would keep the flag on and block
  // later switches.
  if (!next || !next->owned) co_return;
  switching = true;
  Weapon* now = currentWeaponBehavior();
  // Lowering is skipped when the weapon is being reselected or its object is already inactive.
  if (now && now != next && now->gameObject().activeSelf()) {
    now->setDrawn(false);
    if (auto* pivot = gameObject().getComponentInChildren<WeaponPivot>()) pivot->kick(0.0f, -25.0f);
    // The old object stays active during this wait so that its lowering can be seen.
    co_await wait(now->switchTime);
    now->gameObject().setActive(false);
  }
  // The index changes between the two waits, so until here currentWeaponBehavior still returns the
  // old weapon.
  currentWeapon = index;
  next->gameObject().setActive(true);
  next->setDrawn(true);
  // The new weapon comes up from below.
  if (auto* pivot = gameObject().getComponentInChildren<WeaponPivot>()) pivot->kick(0.0f, -30.0f);
  tellPlayer(*this, next);
  // Both switch times count: 0.3 s for the old weapon and 0.5 s for the new one keep switching set
  // for 0.8 s.
  co_await wait(next->switchTime);
  switching = false;
}

void WeaponInventory::selectWeapon(int index) {
  if (switching || index == currentWeapon) return;
  Weapon* w = weapon(index);
  if (!w || !w->owned) return;
  select_ = startSequence(SelectWeapon(index, false, false));
}

void WeaponInventory::nextWeapon(int direction) {
  const int n = static_cast<int>(weaponOrder.size());
  if (n == 0) return;
  // Stops at n - 1 steps, so the current slot is not tried again and a sole owned weapon stays in
  // hand.
  for (int step = 1; step < n; ++step) {
    // The C++ remainder keeps the sign, hence the added n: with five slots, current 0 and
    // direction -1, the first step gives -1, then 4, the last slot.
    const int i = ((currentWeapon + step * (direction < 0 ? -1 : 1)) % n + n) % n;
    if (Weapon* w = weapon(i); w && w->owned) {
      selectWeapon(i);
      return;
    }
  }
}

bool WeaponInventory::giveWeapon(int index, int rounds, int* dropped) {
  Weapon* w = weapon(index);
  if (!w) return false;
  if (dropped) *dropped = -1;
  // An owned weapon only gains ammo, capped at its maximum: 20 rounds plus 15 with a maximum of 30
  // gives 30. Negative rounds count as zero.
  if (w->owned) {
    w->ammo = std::min(w->maxAmmo, w->ammo + std::max(0, rounds));
    return true;
  }
  // full() reads the cached total, so it is refreshed before the test.
  recount();
  if (w->countsTowardTotal && full()) {
    // Full hands: the current weapon goes, if it is one that can be dropped.
    Weapon* c = currentWeaponBehavior();
    // Refusal comes before any ownership or ammo is changed.
    if (!c || !c->countsTowardTotal || c->unarmed) return false;
    c->owned = false;
    // Recorded before selectWeapon below, since the switch overwrites currentWeapon.
    if (dropped) *dropped = currentWeapon;
  }
  w->owned = true;
  w->ammo = std::min(w->maxAmmo, w->ammo + std::max(0, rounds));
  recount();
  selectWeapon(index);
  return true;
}

void WeaponInventory::update() {
  InputController* in = useInput ? controls() : nullptr;
  if (!in || !in->isActiveAndEnabled()) return;
  if (in->selectSlotPress >= 0) selectWeapon(in->selectSlotPress);
  if (in->nextWeaponPress) nextWeapon(1);
  if (in->prevWeaponPress) nextWeapon(-1);
  Weapon* w = currentWeaponBehavior();
  if (!w || switching) return;
  // Automatic weapons call Fire on each frame the button is held; others need a new press.
  if (in->firePress || (w->automatic && in->fireHold)) w->Fire();
  if (in->reloadPress) w->Reload();
}

}  // namespace ah
