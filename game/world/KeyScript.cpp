#include "game/world/KeyScript.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/world/DoorScript.h"

namespace ah {

void KeyScript::reflect(TypeBuilder<KeyScript>& t) {
  t.field("PlayerTag", &KeyScript::PlayerTag);
  t.field("Door", &KeyScript::Door);
}
AH_REGISTER_COMPONENT(KeyScript);

void KeyScript::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != PlayerTag) return;
  if (Door) {
    if (auto* door = Door->getComponent<DoorScript>()) door->Unlock();
  }
  world().destroy(gameObject());
}

}  // namespace ah
