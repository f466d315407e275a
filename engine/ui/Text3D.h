#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiTextLayout.h"
#include "engine/ui/UiDrawItem.h"

namespace ah {

class TextMeasurer;

// Text standing in the scene (a keypad's display, a sign): drawn in the object's plane, facing
// along its forward axis, placed around the object's position by `anchor`.
class Text3D final : public Behaviour {
  AH_COMPONENT(Text3D, Behaviour)

 public:
  std::string text;
  std::string font = "DejaVuSans";
  // Glyph resolution in pixels; the world size comes from `size`.
  int fontSize = 32;
  // Height of one line in metres (before the object's scale).
  float size = 0.1f;
  Color color = Color::white();
  TextAnchor anchor = TextAnchor::MiddleCenter;
  // Lines of different widths line up by this inside the block.
  TextAlignment alignment = TextAlignment::Left;
  bool richText = true;

  // The item the renderer draws: lines in glyph pixels around (0, 0), worldMatrix into the scene.
  UiDrawItem drawItem(const TextMeasurer& measurer) const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ah
