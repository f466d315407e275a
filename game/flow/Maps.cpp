#include "game/flow/Maps.h"

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "game/flow/FlowNames.h"

namespace ah {

namespace {
void show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void Maps::update() {
  if (prefs().getInt(FlowKeys::kLevelUnlock) >= 30) {
    show(UnlockNonstopmode, false);
    show(battleroyale, false);
  }
  // Exactly 1 is "on": any other stored value shows the "off" mark.
  const bool easy = prefs().getInt(FlowKeys::kEasy) == 1;
  show(Easycheck, easy);
  show(Easycheck2, !easy);
}

AH_REFLECT(Maps) {
  t.field(AH_FIELD(UnlockNonstopmode));
  t.field(AH_FIELD(battleroyale));
  t.field(AH_FIELD(Easycheck));
  t.field(AH_FIELD(Easycheck2));
}

}  // namespace ah
