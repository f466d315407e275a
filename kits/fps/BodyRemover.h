#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Clears a corpse: once enabled it waits `delay` seconds and destroys `body` (its own object
// when empty). Disabled, it does nothing, so a living character is never cleared.
class BodyRemover : public Behaviour {
  AH_COMPONENT(BodyRemover, Behaviour)

 public:
  float delay = 10.0f;
  Ref<GameObject> body;

  void onEnable() override;
  void onDisable() override;

 private:
  Sequence removeLater();
  SequenceHandle pending_;
};

}  // namespace ah
