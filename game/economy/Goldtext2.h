#pragma once

#include "game/economy/GoldDisplay.h"

namespace ah {

// The level's gold target: "Target Score: " and "Gold".
class Goldtext2 final : public GoldDisplay {
  AH_COMPONENT(Goldtext2, GoldDisplay)

 protected:
  std::string line() const override;
};

}  // namespace ah
