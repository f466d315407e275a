#include "game/player/HudTouchArea.h"

#include "engine/ui/RectTransform.h"
#include "kits/touch/TouchButton.h"

namespace ah {

void HudTouchArea::update() {
  auto* rt = getComponent<RectTransform>();
  auto* button = getComponent<TouchButton>();
  if (!rt || !button) return;
  const UiRect& r = rt->rect();
  // Not laid out yet: keep the scene's own rectangle.
  if (r.width <= 0 || r.height <= 0) return;
  button->pixels = true;
  button->rect = Vec4(r.x, r.y, r.width, r.height);
}

}  // namespace ah
