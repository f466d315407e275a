#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The in-level offer of the minigun for a rewarded video: it pauses the game before its first
// frame; Yes plays the video and grants the weapon when it was watched to the end (or at once
// when no video is ready), No just closes.
class buyminigun : public Behaviour {
  AH_COMPONENT(buyminigun, Behaviour)

 public:
  Ref<GameObject> minigunobj;
  Ref<GameObject> PlayerWeaponsComponent;  // carries the player's weapon inventory

  // The weapon list keeps the sniper at 7 (the stored "Weapon" 7, the shop and the kill rewards
  // mean the sniper) and the minigun at 14, so the offer selects the minigun at its own place in
  // the list, found from `minigunobj`; this is that place when the link is not in the list.
  static constexpr int kMinigunIndex = 14;
  // The place of `minigunobj` in the inventory's list; kMinigunIndex when it is not there.
  int minigunIndex() const;

  void start() override;
  void buyyes();
  void buyno();
  void ShowRewardedAd();
  void HandleShowResult(int result);

 private:
  void grant();
  void close();
};

}  // namespace ah
