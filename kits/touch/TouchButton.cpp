#include "kits/touch/TouchButton.h"

namespace ah {

void TouchButton::reflect(TypeBuilder<TouchButton>& t) {
  t.field("button", &TouchButton::button);
  t.field("kind", &TouchButton::kind);
  t.field("rect", &TouchButton::rect);
  t.field("pixels", &TouchButton::pixels);
  t.field("stickRadius", &TouchButton::stickRadius);
}
AH_REGISTER_COMPONENT(TouchButton);

Vec4 TouchButton::screenRect(Vec2 screen) const {
  if (pixels) return rect;
  return {rect.x * screen.x, rect.y * screen.y, rect.z * screen.x, rect.w * screen.y};
}

bool TouchButton::contains(Vec2 point, Vec2 screen) const {
  const Vec4 r = screenRect(screen);
  return point.x >= r.x && point.y >= r.y && point.x < r.x + r.z && point.y < r.y + r.w;
}

}  // namespace ah
