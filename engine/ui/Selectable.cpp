/*
 * Derives a selectable's visual state from its flags and pointer bookkeeping, and finds the
 * graphic to tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"

namespace ah {

void ColorBlock::reflect(RecordBuilder<ColorBlock>& t) {
  t.field(AH_FIELD(normalColor));
  t.field(AH_FIELD(highlightedColor));
  t.field(AH_FIELD(pressedColor));
  t.field(AH_FIELD(disabledColor));
}

Selectable::State Selectable::currentState() const {
  // The order is the priority: disabled beats pressed, and pressed beats highlighted.
  if (!interactable) return State::Disabled;
  if (pressed()) return State::Pressed;
  if (hovered_ > 0) return State::Highlighted;
  return State::Normal;
}

// Null when no target is set and the object has no graphic, so callers must check.
Graphic* Selectable::tintedGraphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return gameObject().getComponent<Graphic>();
}

void Selectable::onDisable() {
  // A hidden button must not come back pressed or highlighted.
  held_ = false;
  pressedInside_ = false;
  hovered_ = 0;
}

AH_REFLECT(Selectable) {
  t.field(AH_FIELD(interactable));
  t.field(AH_FIELD(targetGraphic));
  t.field(AH_FIELD(colors));
}

}  // namespace ah
