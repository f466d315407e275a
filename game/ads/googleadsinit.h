#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Starts the banner and interstitial service in a scene that has no music object.
class googleadsinit final : public Behaviour {
  AH_COMPONENT(googleadsinit, Behaviour)

 public:
  void start() override;
};

}  // namespace ah
