#include "kits/fps/BodyRemover.h"

#include "engine/core/World.h"

namespace ah {

void BodyRemover::reflect(TypeBuilder<BodyRemover>& t) {
  t.field("delay", &BodyRemover::delay);
  t.field("body", &BodyRemover::body);
}
AH_REGISTER_COMPONENT(BodyRemover);

void BodyRemover::onEnable() {
  stopSequence(pending_);
  pending_ = startSequence(removeLater());
}

void BodyRemover::onDisable() { stopSequence(pending_); }

Sequence BodyRemover::removeLater() {
  co_await wait(delay);
  GameObject* target = body ? body.get() : &gameObject();
  world().destroy(*target);
}

}  // namespace ah
