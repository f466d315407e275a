/*
 * Lays out three overlay images in pixels around the screen centre, and does so again every
 * lateUpdate so that a changed screen size is picked up.
 */
#include "kits/fps/ScopeOverlay.h"

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayImage.h"

namespace ah {

AH_REFLECT(ScopeOverlay) {
  t.field(AH_FIELD(lens));
  t.field(AH_FIELD(left));
  t.field(AH_FIELD(right));
}

void ScopeOverlay::onEnable() { layout(); }
void ScopeOverlay::lateUpdate() { layout(); }

void ScopeOverlay::layout() {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float side = h;
  auto put = [](OverlayImage* o, UiRect r) {
    if (!o) return;
    o->transform().setPosition({0.5f, 0.5f, 5.0f});
    o->pixelInset = r;
  };
  put(lens.get(), UiRect(-side / 2, -side / 2, side, side));
  // At 1920x1080 the bar is 960 - 540 + 2 = 422 wide, so the left one ends at -538, over the lens
  // edge at -540.
  const float bar = w / 2 - side / 2 + 2;  // a little overlap, no seam
  put(left.get(), UiRect(-w / 2, -h / 2, bar, h));
  put(right.get(), UiRect(side / 2 - 2, -h / 2, bar, h));
}

}  // namespace ah
