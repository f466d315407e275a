#pragma once

namespace ah {

// The preference keys of gold, scores and purchases.
struct EconomyKeys {
  static constexpr const char* kGold = "Gold";            // the balance; in a level also the target
  static constexpr const char* kGoldLevel = "GoldLevel";  // this level's score
  static constexpr const char* kSoldier = "Soldier";      // 1 once the soldier is bought
};

}  // namespace ah
