/*
 * Activates one of four linked objects at random as the level wakes. The others are not touched,
 * so they must start inactive in the scene.
 */
#include "game/story/kidposition.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace ah {

AH_REFLECT(kidposition) {
  t.field(AH_FIELD(kid));
  t.field(AH_FIELD(kid2));
  t.field(AH_FIELD(kid3));
  t.field(AH_FIELD(kid4));
}

void kidposition::awake() {
  const Ref<GameObject>* spots[] = {&kid, &kid2, &kid3, &kid4};
  // The draw is 0 to 3, the upper bound being excluded: 2 picks kid3. An empty link activates
  // nothing.
  if (GameObject* chosen = spots[world().random().range(0, 4)]->get()) chosen->setActive(true);
}

}  // namespace ah
