/*
 * Shows a hint and a marker when the "Player1" collider enters, and starts a timer for the hint.
 */
#include "game/story/kidinfo.h"

#include "engine/physics/Collider.h"

namespace ah {

AH_REFLECT(kidinfo) {
  t.field(AH_FIELD(info));
  t.field(AH_FIELD(signal));
}

void kidinfo::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != "Player1") return;
  if (GameObject* i = info.get()) i->setActive(true);
  if (GameObject* s = signal.get()) s->setActive(true);
  startSequence(kidinfooff());
}

Sequence kidinfo::kidinfooff() {
  co_await wait(10);
  // Only the hint is hidden; the marker is left on.
  if (GameObject* i = info.get()) i->setActive(false);
}

}  // namespace ah
