/*
 * Switches a UI object between its authored layout and a portrait one, checking the screen size
 * every frame so that a turned device is followed. The authored values are saved in awake(), which
 * must come before the first Arrange().
 */
#include "game/economy/PortraitPlacement.h"

#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace ah {

AH_REFLECT(PortraitPlacement) {
  t.field(AH_FIELD(portraitPosition));
  t.field(AH_FIELD(portraitReference));
}

void PortraitPlacement::awake() {
  // Saved before anything is overwritten; otherwise the way back from portrait would lead to
  // zeros.
  if (const RectTransform* rt = getComponent<RectTransform>()) position_ = rt->anchoredPosition;
  if (const CanvasScaler* s = getComponent<CanvasScaler>()) reference_ = s->referenceResolution;
}

void PortraitPlacement::update() { Arrange(Screen::width(), Screen::height()); }

void PortraitPlacement::Arrange(int width, int height) {
  // A square screen counts as wide: 1080 by 1920 is portrait, 1000 by 1000 is not.
  const bool portrait = height > width;
  // The canvas carries a scaler and no place of its own; elements carry a place.
  CanvasScaler* scaler = getComponent<CanvasScaler>();
  // Both parts must be above zero; with either unset, the object is moved by its position instead.
  if (scaler && portraitReference.x > 0 && portraitReference.y > 0) {
    scaler->referenceResolution = portrait ? portraitReference : reference_;
  } else if (RectTransform* rt = getComponent<RectTransform>()) {
    rt->anchoredPosition = portrait ? portraitPosition : position_;
  }
}

}  // namespace ah
