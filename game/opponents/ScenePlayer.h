#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/opponents/NpcRulesPlayer.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

class CharacterMover;
class NpcWaypointGroup;

// The player of the characters test scene, until the game's player component takes its place:
// the fields the characters' rules share, plus plain controls to try them out. WASD walks,
// the mouse looks, E uses (orders a friendly character, or hides in / leaves a place tagged
// "Hide" within reach), G drops an item whose noise draws the monster.
class ScenePlayer : public Behaviour, public NpcRulesPlayer, public PlayerDamageReceiver {
  AH_COMPONENT(ScenePlayer, Behaviour)

 public:
  // The fields the rules read, under the player's names.
  bool hiddenFlag = false;
  bool maskedFlag = false;
  bool regenerateHealthFlag = false;
  bool outschoolFlag = false;
  Ref<GameObject> target;
  bool touchkeyFlag = false;
  bool reset1vorrickFlag = false;
  bool reset2vorrickFlag = false;
  Ref<GameObject> resetpos1Obj, resetpos2Obj;
  Ref<NpcWaypointGroup> waypointGroup1Ref, waypointGroup2Ref;
  Ref<GameObject> weaponCameraObjRef;
  Ref<GameObject> loseRef;

  float health = 100.0f;
  float speed = 3.5f;
  float lookSensitivity = 0.15f;
  float useReach = 2.5f;
  Ref<GameObject> head;        // the camera, pitched by the mouse
  Ref<GameObject> dropItem;    // copied at the feet by G
  bool controls = true;

  void Use();
  void Drop();

  bool hidden() const override { return hiddenFlag; }
  bool masked() const override { return maskedFlag; }
  bool regenerateHealth() const override { return regenerateHealthFlag; }
  bool outschool() const override { return outschoolFlag; }
  GameObject* noiseTarget() const override { return target.get(); }
  void setNoiseTarget(GameObject* marker) override { target = marker; }
  bool touchkey() const override { return touchkeyFlag; }
  void setTouchKey(bool on) override { touchkeyFlag = on; }
  bool reset1vorrick() const override { return reset1vorrickFlag; }
  bool reset2vorrick() const override { return reset2vorrickFlag; }
  void clearResetRequests() override { reset1vorrickFlag = reset2vorrickFlag = false; }
  Transform* resetpos1() const override;
  Transform* resetpos2() const override;
  NpcWaypointGroup* waypointGroup1() const override;
  NpcWaypointGroup* waypointGroup2() const override;
  GameObject* weaponCameraObj() const override { return weaponCameraObjRef.get(); }
  GameObject* lose() const override { return loseRef.get(); }

  void ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) override;
  void UpdateHitTime() override {}

  void start() override;
  void update() override;

 private:
  float pitch_ = 0;
  float yaw_ = 0;
  Vec3 leftFrom_{0};
  Ref<GameObject> hidingIn_;
};

}  // namespace ah
