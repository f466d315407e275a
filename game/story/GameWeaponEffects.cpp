/*
 * Turns hits on two tagged surfaces into progress on the level's shared hit bar. A "Slender" hit
 * adds a share worked out from the weapon damage and the stored "LevelUnlock", a "kid" hit a fixed
 * step. Other tags, or a level without a bar, change nothing.
 */
#include "game/story/GameWeaponEffects.h"

#include "engine/core/PreferenceStore.h"
#include "game/player/FPSPlayer.h"
#include "game/story/ProgressBarScript.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"

namespace ah {

namespace {
// The damage of the player's weapon in hand, through the main camera's rig.
int currentDamage() {
  // A missing link anywhere in this chain ends in damage 0, so the hit then adds nothing to the
  // bar.
  CameraController* rig = CameraController::main();
  GameObject* playerObj = rig ? rig->playerObj.get() : nullptr;
  FPSPlayer* player = playerObj ? playerObj->getComponent<FPSPlayer>() : nullptr;
  WeaponInventory* inventory = player ? player->PlayerWeaponsComponent.get() : nullptr;
  Weapon* weapon = inventory ? inventory->currentWeaponBehavior() : nullptr;
  return weapon ? weapon->damage : 0;
}
}  // namespace

void GameWeaponEffects::onTaggedImpact(const std::string& tag, const RaycastHit&, Weapon*) {
  ProgressBarScript* bar = ProgressBarScript::Instance.get();
  if (!bar) return;
  if (tag == "Slender") {
    if (auto share = ProgressBarScript::slenderShare(currentDamage(), prefs().getInt("LevelUnlock")))
      bar->AddValue(*share);
  } else if (tag == "kid") {
    // From an empty bar, about ten of these hits fill it.
    bar->AddValuekid(0.1f);
  }
}

}  // namespace ah
