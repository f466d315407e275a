#include "game/economy/GoldText.h"

#include "engine/core/PreferenceStore.h"
#include "game/economy/EconomyNames.h"

namespace ah {

AH_REFLECT(GoldText) {
  t.method("UpdateGold", &GoldText::UpdateGold);
}

std::string GoldText::line() const {
  return "Score: " + std::to_string(prefs().getInt(EconomyKeys::kGoldLevel));
}

// In free mode no frame has found the text yet, so there is nothing to refresh.
void GoldText::UpdateGold() {
  apply();
}

}  // namespace ah
