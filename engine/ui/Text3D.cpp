/*
 * Registers a text with the UI system while it is enabled, and builds a world-space draw item laid
 * out in glyph pixels around the origin and placed by a matrix.
 */
#include "engine/ui/Text3D.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace ah {

UiDrawItem Text3D::drawItem(const TextMeasurer& measurer) const {
  const UiTextStyle style{font, static_cast<float>(fontSize), color, anchor, richText, false};
  UiDrawItem item = UiDrawItem::textAt(this, text, style, {0, 0}, alignment, measurer);
  item.worldSpace = true;
  // Keeps the division below from dividing by zero when the block has no line height.
  const float lineHeight = item.text.lineHeight > 0 ? item.text.lineHeight : 1.0f;
  // With size 0.1 and a line height of 40 pixels, one glyph pixel is 0.0025 metres.
  const float unit = size / lineHeight;
  // Glyph pixels run y downwards; the scene's y is up.
  item.worldMatrix = transform().localToWorld() * glm::scale(Mat4(1.0f), Vec3(unit, -unit, unit));
  return item;
}

void Text3D::onEnable() { world().system<UiSystem>().addText3D(*this); }
void Text3D::onDisable() { world().system<UiSystem>().removeText3D(*this); }

AH_REFLECT(Text3D) {
  t.field(AH_FIELD(text));
  t.field(AH_FIELD(font));
  t.field(AH_FIELD(fontSize));
  t.field(AH_FIELD(size));
  t.field(AH_FIELD(color));
  t.field(AH_FIELD(anchor));
  t.field(AH_FIELD(alignment));
  t.field(AH_FIELD(richText));
}

}  // namespace ah
