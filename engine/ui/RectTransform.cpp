/*
 * Computes an element's pixel rectangle from its parent's by way of anchors, pivot, offset and
 * size.
 */
#include "engine/ui/RectTransform.h"

namespace ah {

UiRect RectTransform::placeIn(const UiRect& parent, float scale) const {
  const Vec2 pmin = parent.min(), psize = parent.size();
  const Vec2 a0 = pmin + anchorMin * psize;
  const Vec2 a1 = pmin + anchorMax * psize;
  const Vec2 size = (a1 - a0) + sizeDelta * scale;
  // Anchors and pivot 0.5, sizeDelta 100, parent 0 to 400, scale 2: size 200, pivot at 200, left
  // edge 100.
  const Vec2 pivotAt = a0 + (a1 - a0) * pivot + anchoredPosition * scale;
  const Vec2 origin = pivotAt - pivot * size;
  return {origin.x, origin.y, size.x, size.y};
}

// The pivot can stay as it is: with no extra size or offset it cancels out in placeIn.
void RectTransform::stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

AH_REFLECT(RectTransform) {
  t.field(AH_FIELD(anchorMin));
  t.field(AH_FIELD(anchorMax));
  t.field(AH_FIELD(pivot));
  t.field(AH_FIELD(anchoredPosition));
  t.field(AH_FIELD(sizeDelta));
}

}  // namespace ah
