#pragma once

#include <array>

#include "engine/core/Math.h"

namespace ah {

// Nine-way alignment of text inside its rectangle (and of 3D text around its origin).
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

inline constexpr std::array<const char*, 9> enumNames(TextAnchor) {
  return {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
          "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
}

// How the lines of a block line up with each other (the block itself is placed by an anchor).
enum class TextAlignment { Left, Center, Right };
inline constexpr std::array<const char*, 3> enumNames(TextAlignment) { return {"Left", "Center", "Right"}; }

// (0, 0) for upper-left, (1, 1) for lower-right: how much of the free space goes before the text.
inline Vec2 anchorFactors(TextAnchor a) {
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace ah
