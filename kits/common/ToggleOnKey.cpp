/*
 * Flips a named behaviour between enabled and disabled on each key press. The key is resolved once
 * in start(), while the behaviour is looked up again at every press.
 */
#include "kits/common/ToggleOnKey.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace ah {

AH_REFLECT(ToggleOnKey) {
  t.field(AH_FIELD(key));
  t.field(AH_FIELD(component));
}

Behaviour* ToggleOnKey::target() const {
  // The cast gives null for a component that is not a Behaviour, so it is treated like a missing
  // one.
  return dynamic_cast<Behaviour*>(gameObject().getComponent(component));
}

void ToggleOnKey::start() {
  key_ = keyFromName(key);
  if (!key_) Log::warningf("{}: ToggleOnKey key \"{}\" is no key", gameObject().path(), key);
  if (!target()) {
    Log::warningf("{}: ToggleOnKey finds no behaviour \"{}\" to switch", gameObject().path(),
                  component);
  }
}

void ToggleOnKey::update() {
  if (!key_ || !Input::getKeyDown(*key_)) return;
  if (Behaviour* b = target()) b->setEnabled(!b->enabled());
}

}  // namespace ah
