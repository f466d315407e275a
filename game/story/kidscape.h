#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The kid's way out: when he ("kid1") walks in, the rescue is stored and he is taken out of the
// level's play to his spot outside.
class kidscape : public Behaviour {
  AH_COMPONENT(kidscape, Behaviour)

 public:
  static constexpr Vec3 kOutside{-27, 0, 143};

  void onTriggerEnter(Collider& other) override;
};

}  // namespace ah
