#pragma once

#include "engine/core/Sequence.h"

namespace ah {

class GameObject;
class Transform;

// The player component as the house's objects and its characters use it: the few shared flags,
// links and operations that doors, furniture, hand items and character damage read, write and
// call. FPSPlayer implements it, so game/world and game/opponents never need the player's
// header; a scene's player is the first component that carries it.
class WorldPlayer {
 public:
  virtual ~WorldPlayer() = default;
  // `touchdoor`: the look ray found a door in front of the camera this frame.
  virtual bool touchingDoor() const = 0;
  // `aimingobj`: the use ray's reticle rests on a usable object.
  virtual bool aimingAtObject() const = 0;
  // `nullobj`: the hand anchor; a held item is its only child.
  virtual Transform* handAnchor() const = 0;
  // `buttondrop`: the on-screen drop button, shown while something is in the hand.
  virtual GameObject* dropButton() const = 0;
  // `screwdriver`, `masked`, `havesoccerball`: what the held item lets the player do.
  virtual bool holdsScrewdriver() const = 0;
  virtual void setHoldsScrewdriver(bool on) = 0;
  virtual void setMasked(bool on) = 0;
  virtual void setHasSoccerBall(bool on) = 0;
  // `posdropobj`: the marker moved to where a dropped item landed.
  virtual GameObject* dropMarker() const = 0;
  // `target`: where the monsters go to listen.
  virtual void setNoiseTarget(GameObject* target) = 0;
  // `touchkey`.
  virtual void setTouchKey(bool on) = 0;
  // `screw1tap1`: screws loosened anywhere in the level.
  virtual int screwsLoosened() const = 0;
  virtual void setScrewsLoosened(int count) = 0;
  // The player's drop sequence, started by whoever releases the held item (the drop button,
  // or a pickup taking the hand's place). AmmoPickup::releaseHeldItem is its body.
  virtual Sequence delayfallkey() = 0;
  // Bullet time for `duration` seconds, started on the player component.
  virtual Sequence ActivateBulletTime(float duration) = 0;
};

}  // namespace ah
