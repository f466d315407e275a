#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Selectable.h"

namespace ah {

class RectTransform;

// A horizontal strip of level thumbnails, 400 units each, that the player drags or pages
// with next and previous buttons; it settles on whole thumbnails. Put it on the viewport (a
// graphic that takes pointers); `content` is the strip, its children the thumbnails, laid out
// from x 0 with its pivot at its left edge. The strip's x is 0 for the first thumbnail and
// -400 (n - 1) for the last.
class LevelSlider final : public Selectable {
  AH_COMPONENT(LevelSlider, Selectable)

 public:
  static constexpr float kThumbnailWidth = 400;

  Ref<RectTransform> content;
  // How fast the strip closes on its resting place, per second (unscaled: menus may pause).
  float settleRate = 12;

  // Where the strip opens on the level-select screen `scene` with `unlocked` levels open, so
  // that the highest open level is in view; nothing for other scenes.
  static std::optional<float> openingX(std::string_view scene, int unlocked);

  void start() override;
  void update() override;

  // Bound to the arrow buttons.
  void Next();
  void Previous();

  void onPointerDown(const UiPointerEvent& e) override;
  void onDrag(const UiPointerEvent& e) override;
  void onPointerUp(const UiPointerEvent& e) override;
  void onDisable() override;

  float x() const;
  // Where the strip is heading (its x once it settles).
  float targetX() const { return target_; }

 private:
  float minX() const;
  float unitsPerPixel() const;
  void setX(float x);

  float target_ = 0;
  uint64_t startFrame_ = 0;
  bool dragging_ = false;
  float downPointerX_ = 0;
  float downX_ = 0;
};

}  // namespace ah
