/*
 * Activates the creature when the player touches the rope, then destroys the rope's object a tenth
 * of a second later. An object with another name ignores the touch.
 */
#include "game/story/helicopterrescue.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace ah {

AH_REFLECT(helicopterrescue) {
  t.field(AH_FIELD(Creature));
}

void helicopterrescue::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() == "Player") Eventsnumber();
}

void helicopterrescue::Eventsnumber() {
  if (gameObject().name() == "helicopterrope") startSequence(retard());
}

Sequence helicopterrescue::retard() {
  if (GameObject* creature = Creature.get()) creature->setActive(true);
  co_await wait(0.1);
  // Comes last because this sequence runs on the object being destroyed.
  world().destroy(gameObject());
}

}  // namespace ah
