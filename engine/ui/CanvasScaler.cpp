/*
 * Computes pixels per canvas unit, falling back to 1 when a size or factor is not positive.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace ah {

float CanvasScaler::scaleFor(Vec2 screen) const {
  if (uiScaleMode == UiScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // For an 800x600 reference and a 1600x600 screen, logW is 1 and logH 0, so a match of 0.5 gives
  // 2^0.5, about 1.41.
  return std::exp2(logW + (logH - logW) * m);
}

AH_REFLECT(CanvasScaler) {
  t.field(AH_FIELD(uiScaleMode));
  t.field(AH_FIELD(scaleFactor));
  t.field(AH_FIELD(referenceResolution));
  t.field(AH_FIELD(matchWidthOrHeight));
}

}  // namespace ah
