#pragma once

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace ah {

class Font;

enum class HorizontalAlign { Left, Centre, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  int pixelSize = 16;
  float lineSpacing = 1.0f;  // multiple of the natural line height
  float wrapWidth = 0.0f;    // 0: lines break only at '\n'
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  bool kerning = true;
};

struct PlacedGlyph {
  glm::vec2 position;  // top-left of the bitmap in layout pixels (x right, y down)
  int width = 0, height = 0;
  int page = 0;
  int atlasX = 0, atlasY = 0;
  char32_t codepoint = 0;
  int line = 0;
  bool missing = false;
};

struct TextLine {
  glm::vec2 origin;  // left end of the baseline
  float width = 0.0f;
  float ascender = 0.0f, descender = 0.0f;
};

// Text placed in a box whose top-left corner is (0, 0), y growing downwards as on screen.
struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // only glyphs with pixels (no spaces)
  std::vector<TextLine> lines;
  glm::vec2 box{0.0f};   // the area aligned within
  glm::vec2 size{0.0f};  // the text's own width (widest line) and height (all lines)
  // The text's rectangle in the box: x, y, width, height. Glyph pixels stay inside it
  // (give or take a pixel of antialiasing or an overhanging italic).
  glm::vec4 rect{0.0f};
};

// Lays out UTF-8 text: '\n' breaks lines; with a wrap width, lines break after spaces, around
// Chinese characters (not before closing punctuation), and inside a word longer than the
// width. Alignment is within `box`; a zero box side takes the wrap width or the text's own
// size.
TextLayout layoutText(Font& font, std::string_view utf8, const TextStyle& style, glm::vec2 box = {0.0f, 0.0f});
glm::vec2 measureText(Font& font, std::string_view utf8, const TextStyle& style);

}  // namespace ah
