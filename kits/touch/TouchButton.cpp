/*
 * Places a touch control on the screen and tests points against it; contains() goes through
 * screenRect(), so fractions and pixels obey one rule.
 */
#include "kits/touch/TouchButton.h"

namespace ah {

AH_REFLECT(TouchButton) {
  t.field(AH_FIELD(button));
  t.field(AH_FIELD(kind));
  t.field(AH_FIELD(rect));
  t.field(AH_FIELD(pixels));
  t.field(AH_FIELD(stickRadius));
}

Vec4 TouchButton::screenRect(Vec2 screen) const {
  if (pixels) return rect;
  return {rect.x * screen.x, rect.y * screen.y, rect.z * screen.x, rect.w * screen.y};
}

bool TouchButton::contains(Vec2 point, Vec2 screen) const {
  const Vec4 r = screenRect(screen);
  // The right and bottom edges are outside, so a point on the seam between two touching controls
  // belongs to one of them.
  return point.x >= r.x && point.y >= r.y && point.x < r.x + r.z && point.y < r.y + r.w;
}

}  // namespace ah
