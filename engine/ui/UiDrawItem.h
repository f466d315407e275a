#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiTextLayout.h"
#include "engine/ui/UiRect.h"

namespace ah {

class Component;
class TextMeasurer;

// One thing the renderer draws for the UI, in draw order (later on top).
struct UiDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  // The component that made it; valid until the next layout.
  const Component* source = nullptr;
  UiRect rect;           // pixels, top-left origin (canvas pixels for world-space items)
  Color color;           // the element's colour with its button tint
  // Images: the texture or sprite name (empty: a plain colour rectangle). A filled image is
  // drawn as a triangle fan around polygon[0] (pixels); texture coordinates are the points'
  // places inside `rect`, (0, 0) top-left. An empty polygon means the whole rectangle.
  std::string image;
  bool filled = false;
  std::vector<Vec2> polygon;
  // Texts: laid-out lines (pixels), with font name and pixel size.
  UiTextBlock text;
  std::string font;
  float fontSize = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // World-space canvases and 3D text: `worldMatrix` takes the item's pixels to the scene.
  bool worldSpace = false;
  Mat4 worldMatrix{1.0f};
  int sortingOrder = 0;
  // Inside a RectMask: only the part within `clip` (screen pixels) shows.
  bool clipped = false;
  UiRect clip;

  // Unwrapped text hung from `at` by the style's anchor, as free-standing text draws it.
  static UiDrawItem textAt(const Component* source, std::string_view text, const UiTextStyle& style, Vec2 at,
                           TextAlignment alignment, const TextMeasurer& measurer);
};

}  // namespace ah
