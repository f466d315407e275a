#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioClip;
class Texture;
class WorldPlayer;

// What the player works loose rather than takes: a screw (`screw1`) that comes out only while
// the screwdriver is in the hand, falls with a noise the monsters come to, and counts towards
// the four that free its cover `tap1`; or a loose object (`tap2`) that falls once, optionally
// removing `vorrick` two seconds later. Used through "PickUpItem" from the player's use ray.
class Ammo2pickup : public Behaviour {
  AH_COMPONENT(Ammo2pickup, Behaviour)

 public:
  static constexpr int kScrewsPerCover = 4;

  Ref<Transform> myTransform;
  bool screw1 = false;
  bool tap2 = false;
  Ref<GameObject> tap1;
  Ref<GameObject> targettap1;
  std::shared_ptr<AudioClip> pickupSound;
  std::shared_ptr<AudioClip> fullSound;
  std::shared_ptr<Texture> ammoPickupReticle;
  std::string textaim;
  Ref<Component> FPSPlayerComponent;
  Ref<GameObject> playerObj;
  Ref<GameObject> vorrick;

  void PickUpItem();
  void delaysoundkey1();

  void onEnable() override;
  void start() override;

 private:
  WorldPlayer* player() const;
  Sequence delaysoundkey();
  Sequence delayvorrick();
};

}  // namespace ah
