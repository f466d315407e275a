#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiOperation.h"

namespace ah {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr std::array<const char*, 4> enumNames(SliderDirection) {
  return {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
}

// A value between minValue and maxValue, set by dragging along the handle's track (the
// handle's parent rectangle, else the fill's parent, else the slider's own rectangle).
class Slider final : public Selectable {
  AH_COMPONENT(Slider, Selectable)

 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  // Stretched along the track up to the value.
  Ref<RectTransform> fillRect;
  // Moved along the track to the value.
  Ref<RectTransform> handleRect;
  // Called with the new value when it changes.
  std::vector<UiOperation> onValueChanged;

  // Always within the range (and whole when asked), whatever order the fields were set in.
  float value() const;
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void setNormalizedValue(float t);
  void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

  // The value a pointer at `screen` (pixels) asks for, from the track's last layout.
  float valueAt(Vec2 screen) const;

  void awake() override;
  void onPointerDown(const UiPointerEvent& e) override;
  void onDrag(const UiPointerEvent& e) override;
  void updateVisuals() override;

 private:
  float constrain(float v) const;
  void set(float v, bool notify);
  UiRect trackRect() const;
  float value_ = 0;
  Vec2 grabOffset_{0, 0};
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace ah
