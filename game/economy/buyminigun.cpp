/*
 * Runs the panel that trades a rewarded video for the minigun. Game time stands still while it is
 * open, and each path that closes it sets the time scale back to 1 first. Yes asks for a video;
 * the weapon is granted either from the result callback or, when no video could be shown,
 * directly.
 */
#include "game/economy/buyminigun.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/ads/RewardedAds.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"

namespace ah {

AH_REFLECT(buyminigun) {
  t.field(AH_FIELD(minigunobj));
  t.field(AH_FIELD(PlayerWeaponsComponent));
  t.method("buyyes", &buyminigun::buyyes);
  t.method("buyno", &buyminigun::buyno);
  t.method("ShowRewardedAd", &buyminigun::ShowRewardedAd);
  t.method("HandleShowResult", &buyminigun::HandleShowResult);
}

void buyminigun::start() {
  Time::setTimeScale(0);
}

void buyminigun::buyyes() {
  ShowRewardedAd();
}

void buyminigun::buyno() {
  Time::setTimeScale(1);
  close();
}

void buyminigun::ShowRewardedAd() {
  const bool shown = RewardedAds::request(world(), RewardedRequester::WeaponOffer,
                                          [self = Ref<buyminigun>(this)](int result) {
                                            // The callback holds a Ref instead of `this`, so a
                                            // result that comes after the panel is gone is
                                            // dropped.
                                            if (buyminigun* b = self.get()) b->HandleShowResult(result);
                                          });
  // No video was ready: the weapon comes at once.
  if (shown) return;
  Time::setTimeScale(1);
  grant();
  close();
}

void buyminigun::HandleShowResult(int result) {
  if (!RewardedAds::logResult(result)) return;  // an unknown result: the panel stays, paused
  Time::setTimeScale(1);
  // Any other known result resumes the game without the weapon.
  if (result == 2) grant();
  close();
}

int buyminigun::minigunIndex() const {
  GameObject* gun = minigunobj.get();
  GameObject* holder = PlayerWeaponsComponent.get();
  WeaponInventory* inventory = holder ? holder->getComponentInChildren<WeaponInventory>(true) : nullptr;
  if (gun && inventory) {
    for (size_t i = 0; i < inventory->weaponOrder.size(); ++i) {
      Weapon* w = inventory->weaponOrder[i].get();
      if (w && &w->gameObject() == gun) return static_cast<int>(i);
    }
  }
  return kMinigunIndex;
}

void buyminigun::grant() {
  GameObject* gun = minigunobj.get();
  if (Weapon* w = gun ? gun->getComponent<Weapon>() : nullptr) w->owned = true;
  GameObject* holder = PlayerWeaponsComponent.get();
  // The sequence runs on the inventory, not on this panel, which both callers close right after.
  if (WeaponInventory* inventory = holder ? holder->getComponentInChildren<WeaponInventory>(true) : nullptr)
    inventory->startSequence(inventory->SelectWeapon(minigunIndex(), false, false));
}

void buyminigun::close() {
  gameObject().setActive(false);
}

}  // namespace ah
