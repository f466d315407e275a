#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/opponents/NpcRulesPlayer.h"

namespace ah {

class FPSPlayer;

// The player as the characters' rules see it. The rules ask through functions named as the
// player's fields (hidden(), masked(), lose() ...), which the player component cannot carry
// beside the fields themselves, so this small component on the player object answers for it.
// The player adds it before the first frame when the scene has not.
class PlayerForNpcs final : public Behaviour, public NpcRulesPlayer {
  AH_COMPONENT(PlayerForNpcs, Behaviour)

 public:
  bool hidden() const override;
  bool masked() const override;
  bool regenerateHealth() const override;
  bool outschool() const override;
  GameObject* noiseTarget() const override;
  void setNoiseTarget(GameObject* marker) override;
  bool touchkey() const override;
  void setTouchKey(bool on) override;
  bool reset1vorrick() const override;
  bool reset2vorrick() const override;
  void clearResetRequests() override;
  Transform* resetpos1() const override;
  Transform* resetpos2() const override;
  NpcWaypointGroup* waypointGroup1() const override;
  NpcWaypointGroup* waypointGroup2() const override;
  GameObject* weaponCameraObj() const override;
  GameObject* lose() const override;

 private:
  FPSPlayer* player() const;
};

}  // namespace ah
