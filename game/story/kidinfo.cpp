#include "game/story/kidinfo.h"

#include "engine/physics/Collider.h"

namespace ah {

void kidinfo::reflect(TypeBuilder<kidinfo>& t) {
  t.field("info", &kidinfo::info);
  t.field("signal", &kidinfo::signal);
}
AH_REGISTER_COMPONENT(kidinfo);

void kidinfo::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != "Player1") return;
  if (GameObject* i = info.get()) i->setActive(true);
  if (GameObject* s = signal.get()) s->setActive(true);
  startSequence(kidinfooff());
}

Sequence kidinfo::kidinfooff() {
  co_await wait(10);
  if (GameObject* i = info.get()) i->setActive(false);
}

}  // namespace ah
