/*
 * Registers an image with the UI system while it is enabled, and turns its normalised position and
 * pixel inset into a draw item for a given screen size.
 */
#include "engine/ui/OverlayImage.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace ah {

UiRect OverlayImage::screenRect(Vec2 screen) const {
  const Vec3 p = transform().position();
  // Only the point scales with the screen: at position 0.5, 0.5 on 800x600 the default inset gives
  // x 368, y 268, still 64x64.
  return {p.x * screen.x + pixelInset.x, p.y * screen.y + pixelInset.y, pixelInset.width, pixelInset.height};
}

UiDrawItem OverlayImage::drawItem(Vec2 screen) const {
  UiDrawItem item;
  item.kind = UiDrawItem::Kind::Image;
  item.source = this;
  item.rect = screenRect(screen);
  item.color = color;
  item.image = texture;
  return item;
}

void OverlayImage::onEnable() { world().system<UiSystem>().addOverlay(*this); }
void OverlayImage::onDisable() { world().system<UiSystem>().removeOverlay(*this); }

AH_REFLECT(OverlayImage) {
  t.field(AH_FIELD(texture));
  t.field(AH_FIELD(color));
  t.field(AH_FIELD(pixelInset));
}

}  // namespace ah
