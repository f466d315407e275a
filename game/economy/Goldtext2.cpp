#include "game/economy/Goldtext2.h"

#include "engine/core/PreferenceStore.h"

namespace ah {

void Goldtext2::reflect(TypeBuilder<Goldtext2>&) {}
AH_REGISTER_COMPONENT(Goldtext2);

std::string Goldtext2::line() const {
  return "Target Score: " + std::to_string(prefs().getInt("Gold"));
}

}  // namespace ah
