/*
 * Keeps the toggles that joined and switches the others off when one turns on. Entries whose
 * toggle is gone are skipped when listing and dropped at the next removal.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace ah {

void ToggleGroup::add(Toggle& t) {
  for (const auto& m : members_) {
    if (m.get() == &t) return;
  }
  members_.emplace_back(&t);
}

void ToggleGroup::remove(Toggle& t) {
  std::erase_if(members_, [&](const Ref<Toggle>& m) { return !m || m.get() == &t; });
}

std::vector<Toggle*> ToggleGroup::members() const {
  std::vector<Toggle*> out;
  for (const auto& m : members_) {
    if (m) out.push_back(m.get());
  }
  return out;
}

void ToggleGroup::toggleTurnedOn(Toggle& on) {
  // Loops over a copy, because setIsOn runs callbacks that may change the membership.
  for (Toggle* t : members()) {
    if (t != &on && t->isOn) t->setIsOn(false);
  }
}

bool ToggleGroup::anyOn() const {
  for (Toggle* t : members()) {
    if (t->isOn) return true;
  }
  return false;
}

AH_REFLECT(ToggleGroup) { t.field(AH_FIELD(allowSwitchOff)); }

}  // namespace ah
