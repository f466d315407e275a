#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };
inline constexpr std::array<const char*, 2> enumNames(CanvasRenderMode) { return {"ScreenSpaceOverlay", "WorldSpace"}; }

// The root of a tree of UI elements. An overlay canvas covers the screen and draws over the
// cameras' pictures; canvases with a higher sortingOrder draw over lower ones (equal orders:
// the one enabled later on top). A world-space canvas is a flat panel in the scene: its own
// RectTransform's sizeDelta is its size in canvas units, placed around its pivot by its
// Transform; pointers do not reach it (that needs a camera ray).
// A canvas inside another canvas is part of the outer one.
class Canvas final : public Behaviour {
  AH_COMPONENT(Canvas, Behaviour)

 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  // The canvas scale of the last layout (pixels per canvas unit).
  float scaleFactor() const { return scaleFactor_; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class UiSystem;
  float scaleFactor_ = 1;
};

}  // namespace ah
