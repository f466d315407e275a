#include "game/flow/Maps.h"

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"

namespace ah {

namespace {
void show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void Maps::update() {
  if (prefs().getInt("LevelUnlock") >= 30) {
    show(UnlockNonstopmode, false);
    show(battleroyale, false);
  }
  // Exactly 1 is "on": any other stored value shows the "off" mark.
  const bool easy = prefs().getInt("Easy") == 1;
  show(Easycheck, easy);
  show(Easycheck2, !easy);
}

void Maps::reflect(TypeBuilder<Maps>& t) {
  t.field("UnlockNonstopmode", &Maps::UnlockNonstopmode);
  t.field("battleroyale", &Maps::battleroyale);
  t.field("Easycheck", &Maps::Easycheck);
  t.field("Easycheck2", &Maps::Easycheck2);
}

AH_REGISTER_COMPONENT(Maps);

}  // namespace ah
