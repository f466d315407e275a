/*
 * Supplies the target line for GoldDisplay, reading "Gold" afresh on each call.
 */
#include "game/economy/Goldtext2.h"

#include "engine/core/PreferenceStore.h"
#include "game/economy/EconomyNames.h"

namespace ah {

std::string Goldtext2::line() const {
  return "Target Score: " + std::to_string(prefs().getInt(EconomyKeys::kGold));
}

}  // namespace ah
