#include "engine/ui/OverlayText.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace ah {

Vec2 OverlayText::screenPoint(Vec2 screen) const {
  const Vec3 p = transform().position();
  return Vec2(p.x, p.y) * screen + pixelOffset;
}

UiDrawItem OverlayText::drawItem(Vec2 screen, const TextMeasurer& measurer) const {
  const UiTextStyle style{font, static_cast<float>(fontSize), color, anchor, richText, false};
  return UiDrawItem::textAt(this, text, style, screenPoint(screen), alignment, measurer);
}

void OverlayText::onEnable() { world().system<UiSystem>().addOverlay(*this); }
void OverlayText::onDisable() { world().system<UiSystem>().removeOverlay(*this); }

void OverlayText::reflect(TypeBuilder<OverlayText>& t) {
  t.field("text", &OverlayText::text);
  t.field("font", &OverlayText::font);
  t.field("fontSize", &OverlayText::fontSize);
  t.field("color", &OverlayText::color);
  t.field("anchor", &OverlayText::anchor);
  t.field("pixelOffset", &OverlayText::pixelOffset);
  t.field("alignment", &OverlayText::alignment);
  t.field("richText", &OverlayText::richText);
}

AH_REGISTER_COMPONENT(OverlayText);

}  // namespace ah
