#include "game/story/kidposition.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace ah {

void kidposition::reflect(TypeBuilder<kidposition>& t) {
  t.field("kid", &kidposition::kid);
  t.field("kid2", &kidposition::kid2);
  t.field("kid3", &kidposition::kid3);
  t.field("kid4", &kidposition::kid4);
}
AH_REGISTER_COMPONENT(kidposition);

void kidposition::awake() {
  const Ref<GameObject>* spots[] = {&kid, &kid2, &kid3, &kid4};
  if (GameObject* chosen = spots[world().random().range(0, 4)]->get()) chosen->setActive(true);
}

}  // namespace ah
