#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// One flying piece of a shattered mesh: after `lifetime` seconds its material's "_Color" alpha
// falls to 0 over `fadeTime` seconds, then the piece destroys itself.
class ShatterPiece : public Behaviour {
  AH_COMPONENT(ShatterPiece, Behaviour)

 public:
  float lifetime = 2.0f;
  float fadeTime = 1.0f;

  float age() const { return age_; }
  void update() override;

 private:
  float age_ = 0.0f;
  float startAlpha_ = -1.0f;  // the material's alpha when the fade began
};

}  // namespace ah
