#pragma once

#include "game/economy/KillPopup.h"

namespace ah {

// The reward for a headshot, named as such above the score.
class Scoreheadshot final : public KillPopup {
  AH_COMPONENT(Scoreheadshot, KillPopup)

 protected:
  std::string line() const override;
};

}  // namespace ah
