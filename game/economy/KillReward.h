#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class CharacterDamage;

// Marks the frame a head part was struck: the shooter kit's hit reaction reaches it by message.
class HeadshotMark : public Behaviour {
  AH_COMPONENT(HeadshotMark, Behaviour)

 public:
  void hitbrian();
  // The hit landed in this frame or the last one (the death may be seen a frame later).
  bool struckJustNow() const;

 private:
  uint64_t lastHitFrame_ = 0;
  bool hit_ = false;
};

// Beside a character's damage: when it dies, a copy of the kill popup appears above the body,
// the headshot one when the killing hit struck the head; the copy pays on becoming active.
class KillReward : public Behaviour {
  AH_COMPONENT(KillReward, Behaviour)

 public:
  Ref<GameObject> popup;          // inactive template with `Score`
  Ref<GameObject> headshotPopup;  // inactive template with `Scoreheadshot`
  Ref<HeadshotMark> head;
  float height = 2.1f;
  float showSeconds = 1.5f;
  bool paid = false;

  void update() override;

 private:
  Ref<CharacterDamage> character_;
};

}  // namespace ah
