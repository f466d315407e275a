#pragma once

#include "game/economy/KillPopup.h"

namespace ah {

// The reward for a kill: "+" and the score.
class Score final : public KillPopup {
  AH_COMPONENT(Score, KillPopup)

 protected:
  std::string line() const override;
};

}  // namespace ah
