#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiDrawItem.h"

namespace ah {

class TextMeasurer;

// Screen text placed without a canvas: the object's position x, y is a point on the screen
// in 0..1 (0, 0 the top-left, as every UI coordinate here), moved by pixelOffset; `anchor`
// says which point of the text sits there. Position z orders overlays (higher on top).
// Overlays draw under every canvas.
class OverlayText final : public Behaviour {
  AH_COMPONENT(OverlayText, Behaviour)

 public:
  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 16;  // pixels
  Color color = Color::white();
  TextAnchor anchor = TextAnchor::UpperLeft;
  Vec2 pixelOffset{0, 0};
  // Lines of different widths line up by this inside the block.
  TextAlignment alignment = TextAlignment::Left;
  bool richText = true;

  // The point the text hangs from, in pixels, for a screen of `screen` pixels.
  Vec2 screenPoint(Vec2 screen) const;
  UiDrawItem drawItem(Vec2 screen, const TextMeasurer& measurer) const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ah
