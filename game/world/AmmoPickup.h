#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioClip;
class DoorScript;
class Flashlight;
class Material;
class Texture;
class WorldPlayer;

// A usable object of the house the player takes or enters: a hand item (`key`: the keys, the
// mask, the screwdriver, the soccer ball), held one at a time on the player's hand anchor and
// dropped with a landing noise that the monsters come to; or a hiding place (`hide1`..`hide3`,
// `locker1`..`locker4`). Used through "PickUpItem" from the player's use ray.
class AmmoPickup : public Behaviour {
  AH_COMPONENT(AmmoPickup, Behaviour)

 public:
  static constexpr int kMaskNumber = 999999;

  Ref<Transform> myTransform;
  bool key = false;
  bool screwdriver = false;
  bool mask = false;
  bool soccerball = false;
  Ref<GameObject> kidobj;
  bool hide1 = false, hide2 = false, hide3 = false;
  bool locker1 = false, locker2 = false, locker3 = false, locker4 = false;
  bool grounded = false;
  bool fall = false;
  bool hideON = false;
  Ref<GameObject> loockscript1;
  Ref<GameObject> locker1door;
  Ref<GameObject> locker1door2;
  int keynumber = 0;
  std::shared_ptr<AudioClip> fullSound;
  std::shared_ptr<Texture> ammoPickupReticle;
  std::string textaim;
  std::shared_ptr<Material> maskmaterial;
  std::shared_ptr<Material> maskmaterialout;
  Ref<Component> FPSPlayerComponent;
  Ref<GameObject> playerObj;
  Ref<GameObject> FPSMainCamera;
  float speed = 0.0f;

  void PickUpItem();
  // Starts the wait for a dropped item to come to rest.
  void delaysoundkey1();

  // The aim label a pickup with these flags gets in the system language; `current` when no
  // row matches.
  static std::string aimLabel(int keynumber, bool screwdriver, bool soccerball,
                              std::string current);
  // The body of the player's drop sequence: after 0.2 s the first item on the hand anchor of
  // `player` (a component that is a WorldPlayer) is usable again, on layer 0, out of the hand.
  static Sequence releaseHeldItem(Ref<Component> player);

  void onEnable() override;
  void start() override;
  void update() override;

 private:
  WorldPlayer* player() const;
  void take(WorldPlayer& p, bool applyFlags);
  Sequence delaysoundkey();
  bool inHand() const;
  bool isLocker() const;
  DoorScript* lockerDoor() const;
  // Crouches and hides the player at the mover's preset `place`.
  void hide(int place, bool isLockerPlace, const char* logLine);
  // Shut in a locker, a torch would glare off the door a hand's width away and hide the slits:
  // it is put out until the player leaves, then lit again.
  void putTorchesOut();
  void relightTorches();

  std::vector<Ref<Flashlight>> torchesOut_;
};

}  // namespace ah
