/*
 * Mixes an element's colour with its tint and alpha_; the base class itself adds no draw items.
 */
#include "engine/ui/Graphic.h"

namespace ah {

Color Graphic::drawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha_};
}

void Graphic::appendDrawItems(const UiRect&, float, const TextMeasurer&, std::vector<UiDrawItem>&) const {}

AH_REFLECT(Graphic) {
  t.field(AH_FIELD(color));
  t.field(AH_FIELD(raycastTarget));
}

}  // namespace ah
