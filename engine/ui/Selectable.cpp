#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"

namespace ah {

void ColorBlock::reflect(RecordBuilder<ColorBlock>& t) {
  t.field("normalColor", &ColorBlock::normalColor);
  t.field("highlightedColor", &ColorBlock::highlightedColor);
  t.field("pressedColor", &ColorBlock::pressedColor);
  t.field("disabledColor", &ColorBlock::disabledColor);
}

Selectable::State Selectable::currentState() const {
  if (!interactable) return State::Disabled;
  if (pressed()) return State::Pressed;
  if (hovered_ > 0) return State::Highlighted;
  return State::Normal;
}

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

void Selectable::reflect(TypeBuilder<Selectable>& t) {
  t.field("interactable", &Selectable::interactable);
  t.field("targetGraphic", &Selectable::targetGraphic);
  t.field("colors", &Selectable::colors);
}

}  // namespace ah
