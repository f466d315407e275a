#include "game/world/EdgeClimbTriggerActivate.h"

#include "engine/physics/BoxCollider.h"

namespace ah {

void EdgeClimbTriggerActivate::reflect(TypeBuilder<EdgeClimbTriggerActivate>& t) {
  t.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}
AH_REGISTER_COMPONENT(EdgeClimbTriggerActivate);

void EdgeClimbTriggerActivate::onTriggerEnter(Collider&) {
  if (triggerToActivate) triggerToActivate->setEnabled(true);
}

}  // namespace ah
