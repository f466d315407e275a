#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioClip;

// Drawers, cabinet doors, closets, a bookcase that swings open and a TV remote: what a use
// does is chosen by the name of the object the component sits on (see the table in the
// source). The animations play on the parent's legacy animation. After each change the
// collider is off for a second, so a piece cannot be used twice in a row.
class opencommode : public Behaviour {
  AH_COMPONENT(opencommode, Behaviour)

 public:
  Ref<Transform> myTransform;
  bool open = false;
  std::shared_ptr<AudioClip> pickupSound;
  std::shared_ptr<AudioClip> fullSound;
  std::shared_ptr<AudioClip> closeSound;

  void PickUpItem();
  void start() override;

 private:
  Sequence retard();
};

}  // namespace ah
