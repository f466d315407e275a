#include "game/flow/Loading.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/flow/FlowNames.h"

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
  const int map = prefs().getInt(FlowKeys::kMap);
  const bool toMenu = prefs().getInt(FlowKeys::kExitMenu) == 1;
  // Each map tested on its own; a map outside 0..3 loads nothing and the screen stays. Back to
  // the older map menu ("Menu"), not "Main", when leaving: kept on purpose.
  if (map == 0) world().loadScene(toMenu ? FlowScenes::kMapMenu : FlowScenes::kParking);
  if (map == 1) world().loadScene(toMenu ? FlowScenes::kMapMenu : FlowScenes::kClub);
  if (map == 2) world().loadScene(toMenu ? FlowScenes::kMapMenu : FlowScenes::kMansion);
  if (map == 3) world().loadScene(toMenu ? FlowScenes::kMapMenu : FlowScenes::kFactory);
}

}  // namespace ah
