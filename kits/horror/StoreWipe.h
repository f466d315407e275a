#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The kit's example component: empties the whole preference store (the game's keys and the
// kits') before its first frame, and does nothing else. A scene carrying it starts afresh.
class StoreWipe : public Behaviour {
  AH_COMPONENT(StoreWipe, Behaviour)

 public:
  void start() override;
};

}  // namespace ah
