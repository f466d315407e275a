/*
 * Polls the stored map and unlock count every frame and switches off the covers of open levels,
 * reaching the ten separate fields by index through cover.
 */
#include "game/flow/Levels.h"

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "game/flow/FlowNames.h"

namespace ah {

// `k` must be 0 to 9; it indexes the array unchecked.
Ref<GameObject>& Levels::cover(int k) {
  Ref<GameObject>* covers[] = {&Button00, &Button01, &Button02, &Button03, &Button04,
                               &Button05, &Button06, &Button07, &Button08, &Button09};
  return *covers[k];
}

void Levels::update() {
  const int map = prefs().getInt(FlowKeys::kMap);
  const int unlocked = prefs().getInt(FlowKeys::kLevelUnlock);
  if (map < 0 || map > 3) return;
  // Covers only ever come off: a screen never locks a level again.
  for (int k = 0; k < 10; ++k) {
    // On map 2 with 23 unlocked, covers 0, 1 and 2 come off (23 > 20, 21, 22) and cover 3 stays.
    if (unlocked > 10 * map + k) {
      if (GameObject* c = cover(k).get()) c->setActive(false);
    }
  }
}

AH_REFLECT(Levels) {
  t.field(AH_FIELD(Button00));
  t.field(AH_FIELD(Button01));
  t.field(AH_FIELD(Button02));
  t.field(AH_FIELD(Button03));
  t.field(AH_FIELD(Button04));
  t.field(AH_FIELD(Button05));
  t.field(AH_FIELD(Button06));
  t.field(AH_FIELD(Button07));
  t.field(AH_FIELD(Button08));
  t.field(AH_FIELD(Button09));
}

}  // namespace ah
