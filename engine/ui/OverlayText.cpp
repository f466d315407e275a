/*
 * Registers a text with the UI system while it is enabled, and builds its draw item from a pixel
 * point and a text style.
 */
#include "engine/ui/OverlayText.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace ah {

Vec2 OverlayText::screenPoint(Vec2 screen) const {
  const Vec3 p = transform().position();
  // The offset is added after scaling, so it stays in pixels: position 0.5, 0.1 with offset 10, 0
  // on 800x600 gives 410, 60.
  return Vec2(p.x, p.y) * screen + pixelOffset;
}

UiDrawItem OverlayText::drawItem(Vec2 screen, const TextMeasurer& measurer) const {
  // The last false turns wrapping off, as a point gives no width to wrap to.
  const UiTextStyle style{font, static_cast<float>(fontSize), color, anchor, richText, false};
  return UiDrawItem::textAt(this, text, style, screenPoint(screen), alignment, measurer);
}

void OverlayText::onEnable() { world().system<UiSystem>().addOverlay(*this); }
void OverlayText::onDisable() { world().system<UiSystem>().removeOverlay(*this); }

AH_REFLECT(OverlayText) {
  t.field(AH_FIELD(text));
  t.field(AH_FIELD(font));
  t.field(AH_FIELD(fontSize));
  t.field(AH_FIELD(color));
  t.field(AH_FIELD(anchor));
  t.field(AH_FIELD(pixelOffset));
  t.field(AH_FIELD(alignment));
  t.field(AH_FIELD(richText));
}

}  // namespace ah
