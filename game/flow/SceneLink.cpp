/*
 * Loads the scene its two reflected fields describe; a non-empty name wins over the index.
 */
#include "game/flow/SceneLink.h"

#include "engine/core/World.h"

namespace ah {

AH_REFLECT(SceneLink) {
  t.field(AH_FIELD(buildIndex));
  t.field(AH_FIELD(scene));
  t.method("Open", &SceneLink::Open);
}

void SceneLink::Open() {
  if (!scene.empty()) {
    world().loadScene(scene);
  } else {
    world().loadScene(buildIndex);
  }
}

}  // namespace ah
