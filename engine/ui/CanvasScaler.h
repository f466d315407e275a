#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

enum class UiScaleMode { ConstantPixelSize, ScaleWithScreenSize };
inline constexpr std::array<const char*, 2> enumNames(UiScaleMode) { return {"ConstantPixelSize", "ScaleWithScreenSize"}; }

// How many screen pixels one canvas unit takes, on the canvas's object.
class CanvasScaler final : public Behaviour {
  AH_COMPONENT(CanvasScaler, Behaviour)

 public:
  UiScaleMode uiScaleMode = UiScaleMode::ConstantPixelSize;
  // ConstantPixelSize: the scale itself.
  float scaleFactor = 1;
  // ScaleWithScreenSize: the screen the layout was made for, and whether width (0) or height
  // (1) decides when the aspect differs; in between blends the two in log space, so that
  // doubling one side and halving the other cancel out at 0.5.
  Vec2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;

  float scaleFor(Vec2 screen) const;
};

}  // namespace ah
