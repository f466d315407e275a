#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiRect.h"

namespace ah {

// A piece of one line in one colour; x is its offset from the line's left edge.
struct UiTextRun {
  std::string text;
  Color color;
  float x = 0;
};

struct UiTextLine {
  std::vector<UiTextRun> runs;
  Vec2 position{0, 0};  // top-left of the line, pixels
  float width = 0;
  std::string text() const;
};

struct UiTextBlock {
  std::vector<UiTextLine> lines;
  float lineHeight = 0;
  Vec2 size{0, 0};  // widest line by the height of all lines
};

struct UiTextStyle {
  std::string font;
  float fontSize = 14;  // pixels
  Color color = Color::white();
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;
};

// Breaks text into lines on '\n' and, when wrapping, at spaces to fit the rectangle's width;
// a word wider than the rectangle (or text with no spaces, as Chinese is written) breaks
// between code points. Lines are placed in the rectangle by the alignment.
class UiTextLayout {
 public:
  static UiTextBlock layout(std::string_view text, const UiTextStyle& style, const UiRect& rect,
                          const TextMeasurer& measurer);
  // Unwrapped text hung from a point: `anchor` says which point of the block sits at `at`,
  // `alignment` lines the lines up inside it. The block's rectangle goes to `rectOut`.
  static UiTextBlock layoutAt(std::string_view text, UiTextStyle style, Vec2 at, TextAnchor anchor,
                            TextAlignment alignment, const TextMeasurer& measurer, UiRect& rectOut);
};

}  // namespace ah
