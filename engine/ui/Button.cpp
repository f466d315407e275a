/*
 * Turns a press into calls, bound operations first.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"

namespace ah {

void Button::press() {
  if (!isInteractable()) return;
  UiOperation::invokeAll(onClick, nullptr, "Button \"" + gameObject().path() + "\"");
  // Iterates a copy, so a listener may add listeners without invalidating the loop.
  const auto listeners = listeners_;
  for (const auto& fn : listeners) fn();
}

AH_REFLECT(Button) {
  t.field(AH_FIELD(onClick));
  t.method("Press", &Button::press);
}

}  // namespace ah
