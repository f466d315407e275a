#include "kits/common/ToggleOnKey.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace ah {

void ToggleOnKey::reflect(TypeBuilder<ToggleOnKey>& t) {
  t.field("key", &ToggleOnKey::key);
  t.field("component", &ToggleOnKey::component);
}
AH_REGISTER_COMPONENT(ToggleOnKey);

Behaviour* ToggleOnKey::target() const {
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
