#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"

namespace ah {

void Button::press() {
  if (!isInteractable()) return;
  UiOperation::invokeAll(onClick, nullptr, "Button \"" + gameObject().path() + "\"");
  const auto listeners = listeners_;
  for (const auto& fn : listeners) fn();
}

void Button::reflect(TypeBuilder<Button>& t) {
  t.field("onClick", &Button::onClick);
  t.method("Press", &Button::press);
}

AH_REGISTER_COMPONENT(Button);

}  // namespace ah
