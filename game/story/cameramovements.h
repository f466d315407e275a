#pragma once

#include "engine/core/Sequence.h"
#include "game/story/TvIntro.h"

namespace ah {

// Ends the television intro: the camera on the set moves in ("incamera") and a second later the
// player's own view and rig are back.
class cameramovements : public TvIntro {
  AH_COMPONENT(cameramovements, TvIntro)

 public:
  void OnCamera();

 private:
  Sequence delay();
};

}  // namespace ah
