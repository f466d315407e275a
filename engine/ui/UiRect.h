#pragma once

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace ah {

// A rectangle in pixels. The whole UI (canvases, overlay elements, pointer events and the
// immediate-mode GUI) uses one convention: origin at the TOP-LEFT of the screen, x to the
// right, y downwards.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr UiRect() = default;
  constexpr UiRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges are inside on the left/top and outside on the right/bottom, so neighbours never
  // both take a point.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const UiRect&) const = default;

  static void reflect(RecordBuilder<UiRect>& t) {
    t.field(AH_FIELD(x)).field(AH_FIELD(y));
    t.field(AH_FIELD(width)).field(AH_FIELD(height));
  }
};

}  // namespace ah
