#pragma once

#include "game/economy/GoldDisplay.h"

namespace ah {

// The level's score: "Score: " and "GoldLevel". The kill popups ask it to refresh at once.
class GoldText final : public GoldDisplay {
  AH_COMPONENT(GoldText, GoldDisplay)

 public:
  void UpdateGold();

 protected:
  std::string line() const override;
};

}  // namespace ah
