/*
 * Turns the linked trigger on at contact and holds no step that turns it off again.
 */
#include "game/world/EdgeClimbTriggerActivate.h"

#include "engine/physics/BoxCollider.h"

namespace ah {

AH_REFLECT(EdgeClimbTriggerActivate) {
  t.field(AH_FIELD(triggerToActivate));
}

void EdgeClimbTriggerActivate::onTriggerEnter(Collider&) {
  if (triggerToActivate) triggerToActivate->setEnabled(true);
}

}  // namespace ah
