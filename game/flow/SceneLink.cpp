#include "game/flow/SceneLink.h"

#include "engine/core/World.h"

namespace ah {

void SceneLink::reflect(TypeBuilder<SceneLink>& t) {
  t.field("buildIndex", &SceneLink::buildIndex);
  t.field("scene", &SceneLink::scene);
  t.method("Open", &SceneLink::Open);
}
AH_REGISTER_COMPONENT(SceneLink);

void SceneLink::Open() {
  if (!scene.empty()) {
    world().loadScene(scene);
  } else {
    world().loadScene(buildIndex);
  }
}

}  // namespace ah
