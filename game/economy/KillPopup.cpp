/*
 * Pays a kill's reward at the moment the popup is enabled, working from the display outward to the
 * weapon, the store and the score line. The score must be in the store before UpdateGold(), since
 * GoldText builds its line from there.
 */
#include "game/economy/KillPopup.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text3D.h"
#include "game/economy/GoldText.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"

namespace ah {

AH_REFLECT(KillPopup) {
  t.field(AH_FIELD(score));
  t.field(AH_FIELD(weapon));
}

void KillPopup::onEnable() {
  Camera* camera = Camera::main();
  if (camera) {
    // Readable from the camera: its front (the local +Z it is read along) points away from it.
    const Vec3 here = transform().position();
    // The target is the camera's position mirrored through the popup: camera at z 0 and popup at z
    // 5 give a point at z 10.
    transform().lookAt(here + (here - camera->transform().position()));
  }
  if (auto* text = getComponent<Text3D>()) text->text = line();

  weapon = prefs().getInt("Weapon");
  CameraController* rig = CameraController::main();
  GameObject* playerObj = rig ? rig->playerObj.get() : nullptr;
  FPSPlayer* player = playerObj ? playerObj->getComponent<FPSPlayer>() : nullptr;
  WeaponInventory* inventory = player ? player->PlayerWeaponsComponent.get() : nullptr;
  // The stored number indexes weaponOrder directly, so it is checked at both ends; out of range,
  // no rounds are paid but score and gold still are.
  if (inventory && weapon >= 0 && weapon < static_cast<int>(inventory->weaponOrder.size())) {
    if (Weapon* w = inventory->weaponOrder[static_cast<size_t>(weapon)].get()) {
      w->ammo += score;
      // Caps the total: 995 rounds plus 10 make 1005, which becomes 999.
      if (w->ammo >= 1000) w->ammo = kMaxAmmo;
    }
  }
  prefs().setInt("GoldLevel", prefs().getInt("GoldLevel") + score);
  prefs().setInt("Gold", prefs().getInt("Gold") + score);
  GameObject* display = player ? player->GoldText.get() : nullptr;
  if (GoldText* gold = display ? display->getComponent<GoldText>() : nullptr) gold->UpdateGold();
}

}  // namespace ah
