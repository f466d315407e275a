/*
 * Turns pointer positions and direct calls into a limited value, and moves the fill and handle to
 * match. Presses on the track and drags go through valueAt to setValue, and set is where a change
 * is stored, shown and announced. The raw value_ can lie outside the range after a limit is
 * edited, so reads pass through constrain.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace ah {

float Slider::constrain(float v) const {
  // std::clamp needs lo <= hi, so swapped limits are sorted here; NaN becomes the lower one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = static_cast<float>(roundHalfEven(v));
  return v;
}

float Slider::value() const { return constrain(value_); }
void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::set(float v, bool notify) {
  const float before = value();
  value_ = constrain(v);
  // The comparison uses the constrained old value: with a raw 5 and a maximum of 1, setting 1
  // stores it but notifies no one.
  if (value_ == before) return;
  updateVisuals();
  if (!notify) return;
  const MessageArg arg(value_);
  UiOperation::invokeAll(onValueChanged, &arg, "Slider \"" + gameObject().path() + "\"");
  // Loops over a copy, because a listener may add another and so reallocate listeners_.
  const auto listeners = listeners_;
  for (const auto& fn : listeners) fn(value_);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero below. Swapped limits still work: 2 in 10..0 gives -8 /
  // -10 = 0.8.
  if (maxValue == minValue) return 0;
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::awake() { value_ = constrain(value_); }

UiRect Slider::trackRect() const {
  for (RectTransform* part : {handleRect.get(), fillRect.get()}) {
    if (!part) continue;
    if (Transform* p = part->transform().parent()) {
      if (auto* rt = p->gameObject().getComponent<RectTransform>()) return rt->rect();
    }
  }
  if (auto* rt = getComponent<RectTransform>()) return rt->rect();
  return {};
}

float Slider::valueAt(Vec2 p) const {
  const UiRect r = trackRect();
  float t = 0;
  switch (direction) {
    case SliderDirection::LeftToRight: t = r.width > 0 ? (p.x - r.x) / r.width : 0; break;
    case SliderDirection::RightToLeft: t = r.width > 0 ? (r.xMax() - p.x) / r.width : 0; break;
    // Screen y grows downwards, so "bottom to top" counts up from yMax.
    case SliderDirection::BottomToTop: t = r.height > 0 ? (r.yMax() - p.y) / r.height : 0; break;
    case SliderDirection::TopToBottom: t = r.height > 0 ? (p.y - r.y) / r.height : 0; break;
  }
  t = std::clamp(t, 0.0f, 1.0f);
  // Track x 100, width 200, pointer at 150: t is 0.25, so a 0..10 range gives 2.5, or 2 with
  // wholeNumbers.
  return constrain(minValue + (maxValue - minValue) * t);
}

void Slider::onPointerDown(const UiPointerEvent& e) {
  // Grabbing the handle keeps it where it is under the finger; a press on the track jumps.
  grabOffset_ = {0, 0};
  if (RectTransform* handle = handleRect.get(); handle && handle->rect().contains(e.position)) {
    // Measured from the handle's centre and subtracted again in onDrag, so the first drag does not
    // make the handle jump.
    grabOffset_ = e.position - handle->rect().center();
    return;
  }
  setValue(valueAt(e.position));
}

void Slider::onDrag(const UiPointerEvent& e) { setValue(valueAt(e.position - grabOffset_)); }

void Slider::updateVisuals() {
  const float t = normalizedValue();
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
  const int axis = horizontal ? 0 : 1;
  if (RectTransform* fill = fillRect.get()) {
    // Only the track's axis is written. At t 0.25 a reversed fill spans 0.75 to 1 and the handle
    // sits at 0.75.
    fill->anchorMin[axis] = reversed ? 1 - t : 0;
    fill->anchorMax[axis] = reversed ? 1 : t;
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1 - t : t;
  }
}

AH_REFLECT(Slider) {
  t.field(AH_FIELD(minValue));
  t.field(AH_FIELD(maxValue));
  t.field(AH_FIELD(wholeNumbers));
  t.field(AH_FIELD(direction));
  // Reflects the stored number as it is; awake and value() bring it into range.
  t.field("value", &Slider::value_);
  t.field(AH_FIELD(fillRect));
  t.field(AH_FIELD(handleRect));
  t.field(AH_FIELD(onValueChanged));
}

}  // namespace ah
