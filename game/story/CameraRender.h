#pragma once

#include "engine/core/Sequence.h"
#include "game/story/TvIntro.h"

namespace ah {

// Begins the television intro when its object appears: the player's view goes onto the set's
// screen and, a moment later, the player's rig is put away.
class CameraRender : public TvIntro {
  AH_COMPONENT(CameraRender, TvIntro)

 public:
  void onEnable() override;

 private:
  Sequence delayOff();
};

}  // namespace ah
