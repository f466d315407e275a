#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiDrawItem.h"
#include "engine/ui/UiRect.h"

namespace ah {

// A screen image placed without a canvas: the object's position x, y is a point on the
// screen in 0..1 (0, 0 the top-left), and pixelInset is the image's rectangle in pixels
// relative to that point (x, y its top-left corner). Position z orders overlays.
class OverlayImage final : public Behaviour {
  AH_COMPONENT(OverlayImage, Behaviour)

 public:
  std::string texture;
  Color color = Color::white();
  UiRect pixelInset{-32, -32, 64, 64};

  UiRect screenRect(Vec2 screen) const;
  UiDrawItem drawItem(Vec2 screen) const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ah
