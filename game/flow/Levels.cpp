#include "game/flow/Levels.h"

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"

namespace ah {

Ref<GameObject>& Levels::cover(int k) {
  Ref<GameObject>* covers[] = {&Button00, &Button01, &Button02, &Button03, &Button04,
                               &Button05, &Button06, &Button07, &Button08, &Button09};
  return *covers[k];
}

void Levels::update() {
  const int map = prefs().getInt("Map");
  const int unlocked = prefs().getInt("LevelUnlock");
  if (map < 0 || map > 3) return;
  // Covers only ever come off: a screen never locks a level again.
  for (int k = 0; k < 10; ++k) {
    if (unlocked > 10 * map + k) {
      if (GameObject* c = cover(k).get()) c->setActive(false);
    }
  }
}

void Levels::reflect(TypeBuilder<Levels>& t) {
  t.field("Button00", &Levels::Button00);
  t.field("Button01", &Levels::Button01);
  t.field("Button02", &Levels::Button02);
  t.field("Button03", &Levels::Button03);
  t.field("Button04", &Levels::Button04);
  t.field("Button05", &Levels::Button05);
  t.field("Button06", &Levels::Button06);
  t.field("Button07", &Levels::Button07);
  t.field("Button08", &Levels::Button08);
  t.field("Button09", &Levels::Button09);
}

AH_REGISTER_COMPONENT(Levels);

}  // namespace ah
