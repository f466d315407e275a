/*
 * Unlocks the linked door on contact with an object tagged PlayerTag, then destroys its own
 * object, even when no door is linked.
 */
#include "game/world/KeyScript.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/world/DoorScript.h"

namespace ah {

AH_REFLECT(KeyScript) {
  t.field(AH_FIELD(PlayerTag));
  t.field(AH_FIELD(Door));
}

void KeyScript::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != PlayerTag) return;
  if (Door) {
    if (auto* door = Door->getComponent<DoorScript>()) door->Unlock();
  }
  world().destroy(gameObject());
}

}  // namespace ah
