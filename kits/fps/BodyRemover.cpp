/*
 * Runs a cancellable countdown that ends with the target object destroyed; enabling again stops
 * the old countdown and starts a full delay.
 */
#include "kits/fps/BodyRemover.h"

#include "engine/core/World.h"

namespace ah {

AH_REFLECT(BodyRemover) {
  t.field(AH_FIELD(delay));
  t.field(AH_FIELD(body));
}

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
