#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Puts the kid at one of his four hiding spots, drawn when the level starts.
class kidposition : public Behaviour {
  AH_COMPONENT(kidposition, Behaviour)

 public:
  Ref<GameObject> kid, kid2, kid3, kid4;

  void awake() override;
};

}  // namespace ah
