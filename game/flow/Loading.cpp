#include "game/flow/Loading.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"

namespace ah {

AH_REFLECT(Loading) {
  t.method("Begin", &Loading::Begin);
}

void Loading::start() {
  startSequence(run());
}

Sequence Loading::run() {
  co_await wait(1.0f);
  Begin();
}

void Loading::Begin() {
  const int map = prefs().getInt("Map");
  const bool toMenu = prefs().getInt("ExitMenu") == 1;
  // Each map tested on its own; a map outside 0..3 loads nothing and the screen stays.
  if (map == 0) world().loadScene(toMenu ? "Menu" : "parking");
  if (map == 1) world().loadScene(toMenu ? "Menu" : "club");
  if (map == 2) world().loadScene(toMenu ? "Menu" : "mansion");
  if (map == 3) world().loadScene(toMenu ? "Menu" : "factory");
}

}  // namespace ah
