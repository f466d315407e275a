#include "game/economy/GoldText.h"

#include "engine/core/PreferenceStore.h"

namespace ah {

void GoldText::reflect(TypeBuilder<GoldText>& t) {
  t.method("UpdateGold", &GoldText::UpdateGold);
}
AH_REGISTER_COMPONENT(GoldText);

std::string GoldText::line() const {
  return "Score: " + std::to_string(prefs().getInt("GoldLevel"));
}

// In free mode no frame has found the text yet, so there is nothing to refresh.
void GoldText::UpdateGold() {
  apply();
}

}  // namespace ah
