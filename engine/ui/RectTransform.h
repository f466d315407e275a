#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiRect.h"

namespace ah {

// The rectangle of a UI element, placed against its parent's rectangle. It sits beside the
// object's Transform. Anchors and pivot are fractions of the parent with (0, 0) at the
// TOP-LEFT and (1, 1) at the bottom-right, as every UI coordinate here; anchoredPosition and
// sizeDelta are canvas units (pixels before the canvas scale), y downwards.
class RectTransform final : public Component {
  AH_COMPONENT(RectTransform, Component)

 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  // From the pivot's reference point between the anchors to the pivot.
  Vec2 anchoredPosition{0, 0};
  // The size beyond the anchors' span (the whole size when the anchors meet).
  Vec2 sizeDelta{100, 100};

  // Screen pixels from the last layout (UiSystem lays out each frame, on a screen-size change
  // and before routing pointer events).
  const UiRect& rect() const { return rect_; }
  // Where this element lands inside `parent` (pixels) with the canvas scale `scale`.
  UiRect placeIn(const UiRect& parent, float scale) const;

  void setAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent: anchors at the corners, no extra size.
  void stretch();

 private:
  friend class UiSystem;
  UiRect rect_;
};

}  // namespace ah
