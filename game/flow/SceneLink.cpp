#include "game/flow/SceneLink.h"

#include "engine/core/World.h"

namespace ah {

AH_REFLECT(SceneLink) {
  t.field(AH_FIELD(buildIndex));
  t.method("Open", &SceneLink::Open);
}

void SceneLink::Open() {
  world().loadScene(buildIndex);
}

}  // namespace ah
