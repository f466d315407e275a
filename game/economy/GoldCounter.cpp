/*
 * Rewrites the menu's gold line from the store each frame, so a purchase shows without any message
 * to this component.
 */
#include "game/economy/GoldCounter.h"

#include <algorithm>
#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/ui/Text.h"

namespace ah {

void GoldCounter::update() {
  Text* text = getComponent<Text>();
  if (!text) return;
  std::string line = "Gold: ";
  line += std::to_string(std::max(0, prefs().getInt("Gold")));
  text->text = std::move(line);
}

}  // namespace ah
