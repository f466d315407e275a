#include "engine/ui/RectTransform.h"

namespace ah {

UiRect RectTransform::placeIn(const UiRect& parent, float scale) const {
  const Vec2 pmin = parent.min(), psize = parent.size();
  const Vec2 a0 = pmin + anchorMin * psize;
  const Vec2 a1 = pmin + anchorMax * psize;
  const Vec2 size = (a1 - a0) + sizeDelta * scale;
  const Vec2 pivotAt = a0 + (a1 - a0) * pivot + anchoredPosition * scale;
  const Vec2 origin = pivotAt - pivot * size;
  return {origin.x, origin.y, size.x, size.y};
}

void RectTransform::stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchorMin);
  t.field("anchorMax", &RectTransform::anchorMax);
  t.field("pivot", &RectTransform::pivot);
  t.field("anchoredPosition", &RectTransform::anchoredPosition);
  t.field("sizeDelta", &RectTransform::sizeDelta);
}

AH_REGISTER_COMPONENT(RectTransform);

}  // namespace ah
