/*
 * Turns UTF-8 text into positioned glyphs in two passes. The first walks the code points, adds up
 * pen advances and closes a line at each newline or when the wrap width would be passed. The
 * second stacks the lines into baselines, aligns them in the box and emits a placed glyph for each
 * character with pixels. The passes share the list of lines, whose items point at glyphs the font
 * owns, so those references must stay valid until the call returns.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/gl/Font.h"
#include "engine/ui/Utf8.h"

namespace ah {
namespace {

// Spaces allow a break after them, never force a wrap and don't count in a line's width. U+00A0
// isn't listed, so it holds two words together.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x200B; }

// Dropped before any glyph lookup. The previous character is kept, so a pair split by a zero-width
// joiner still kerns.
bool isInvisibleControl(char32_t c) {
  return c == U'\r' || (c < 0x20 && c != U'\t' && c != U'\n') || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF ||
         c == 0x200C || c == 0x200D;
}

// Full-width punctuation falls in these ranges too, which is why the no-break lists below are
// needed. Hangul syllables fall outside, so Korean breaks at spaces.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not start a line, and openers that must not end one.
bool noBreakBefore(char32_t c) {
  static constexpr char32_t list[] = {U'，', U'。', U'、', U'！', U'？', U'：', U'；', U'）', U'》', U'」',
                                      U'』', U'】', U'…', U'·', U',', U'.', U'!', U'?', U':', U';', U')'};
  return std::find(std::begin(list), std::end(list), c) != std::end(list);
}
bool noBreakAfter(char32_t c) {
  static constexpr char32_t list[] = {U'（', U'《', U'「', U'『', U'【', U'('};
  return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

struct Item {
  char32_t c;
  const Glyph* glyph;
  float ownAdvance;  // the character's own width (a tab is four spaces)
  float advance;     // including kerning against the previous item
  float x = 0.0f;
};

}  // namespace

TextLayout layoutText(Font& font, std::string_view utf8, const TextStyle& style, glm::vec2 box) {
  TextLayout out;
  const int size = std::max(style.pixelSize, 1);
  const std::u32string text = decodeUtf8(utf8);
  const float wrap = style.wrapWidth > 0.0f ? style.wrapWidth : 0.0f;
  const LineMetrics primary = font.lineMetrics(0, size);

  struct Line {
    std::vector<Item> items;
    float width = 0.0f;
    float ascender, descender;
  };
  std::vector<Line> lines;

  auto finishLine = [&](std::vector<Item> items) {
    Line line;
    line.ascender = primary.ascender;
    line.descender = primary.descender;
    float x = 0.0f;
    for (size_t i = 0; i < items.size(); ++i) {
      // The advance is reset here, but later items keep the kerning they were given in the main
      // loop.
      if (i == 0) items[i].advance = items[i].ownAdvance;  // no kerning against a broken-off neighbour
      items[i].x = x;
      x += items[i].advance;
      // Lines are as tall as the tallest font used on them, so mixed scripts never overlap.
      if (items[i].glyph->face > 0) {
        const LineMetrics m = font.lineMetrics(items[i].glyph->face, size);
        line.ascender = std::max(line.ascender, m.ascender);
        line.descender = std::max(line.descender, m.descender);
      }
    }
    // Trailing spaces hang past the edge without counting.
    size_t end = items.size();
    while (end > 0 && isSpace(items[end - 1].c)) --end;
    line.width = end > 0 ? items[end - 1].x + items[end - 1].advance : 0.0f;
    line.items = std::move(items);
    lines.push_back(std::move(line));
  };

  std::vector<Item> current;
  float penX = 0.0f;
  char32_t previous = 0;
  // Runs one step past the end so that the last line closes through the newline branch. Empty text
  // therefore gives one empty line with the primary font's height, and a final newline adds
  // another.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'\n') {
      finishLine(std::move(current));
      current.clear();
      penX = 0.0f;
      previous = 0;
      continue;
    }
    char32_t c = text[i];
    if (isInvisibleControl(c)) continue;
    const Glyph* g = &font.glyph(c == U'\t' ? U' ' : c, size);
    const float ownAdvance = c == U'\t' ? g->advance * 4.0f : g->advance;
    float advance = ownAdvance;
    if (style.kerning && previous) advance += font.kerning(previous, c, size);
    // An empty line takes its first character even if that is wider than the wrap width; otherwise
    // a break would produce endless empty lines.
    if (wrap > 0.0f && !isSpace(c) && !current.empty() && penX + advance > wrap) {
      // The last place on this line where a break is allowed.
      size_t breakAt = 0;
      // j is the index of the first item that would move down; j equal to the size means breaking
      // right before c. With "ab cd" overflowing at 'd', j = 4 falls between 'c' and 'd' and is
      // refused, j = 3 follows the space and is taken, so 'c' moves down and 'd' joins it.
      for (size_t j = current.size(); j > 0; --j) {
        const char32_t before = current[j - 1].c;
        const char32_t after = j < current.size() ? current[j].c : c;
        const bool allowed = isSpace(before) || ((isCjk(before) || isCjk(after)) && !noBreakBefore(after) &&
                                                 !noBreakAfter(before));
        // A break before a space is refused, so a run of spaces stays whole at the end of the
        // upper line.
        if (allowed && !isSpace(after)) {
          breakAt = j;
          break;
        }
      }
      if (breakAt == 0) {
        // No break point: split the word itself.
        breakAt = current.size();
      }
      std::vector<Item> rest(current.begin() + static_cast<ptrdiff_t>(breakAt), current.end());
      current.resize(breakAt);
      finishLine(std::move(current));
      current = std::move(rest);
      if (!current.empty()) current.front().advance = current.front().ownAdvance;
      // The pen is rebuilt from the items carried down, since their advances were counted on the
      // line just closed.
      penX = 0.0f;
      for (auto& item : current) penX += item.advance;
      // Nothing was carried down, so c opens the new line and loses its kerning as well.
      if (current.empty()) advance = ownAdvance;
    }
    current.push_back({c, g, ownAdvance, advance});
    penX += advance;
    previous = c;
  }

  // Stack the lines and measure.
  float y = 0.0f, widest = 0.0f;
  std::vector<float> baselines;
  for (const Line& line : lines) {
    // With ascender 12, descender 4 and spacing 1.5, two lines get baselines 12 and 36, and the
    // block is 40 high rather than 48.
    baselines.push_back(y + line.ascender);
    y += (line.ascender + line.descender) * style.lineSpacing;
    widest = std::max(widest, line.width);
  }
  // The block ends at the last line's descender, whatever the spacing.
  if (!lines.empty()) y = baselines.back() + lines.back().descender;
  out.size = {widest, y};
  out.box = {box.x > 0.0f ? box.x : (wrap > 0.0f ? wrap : widest), box.y > 0.0f ? box.y : y};
  float top = 0.0f;
  // Text taller than the box gives a negative top: 30 pixels in a box of 20 start at -5 and stick
  // out equally at both ends.
  if (style.vertical == VerticalAlign::Middle) top = (out.box.y - y) * 0.5f;
  if (style.vertical == VerticalAlign::Bottom) top = out.box.y - y;
  top = std::round(top);

  // Starts inverted so that the first line with width sets both edges; if no line has any, both
  // are put back to 0 below.
  float left = out.box.x, right = 0.0f;
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float x = 0.0f;
    if (style.horizontal == HorizontalAlign::Centre) x = (out.box.x - line.width) * 0.5f;
    if (style.horizontal == HorizontalAlign::Right) x = out.box.x - line.width;
    // Whole pixels keep glyph bitmaps sharp.
    x = std::round(x);
    const float baseline = std::round(top + baselines[l]);
    out.lines.push_back({{x, baseline}, line.width, line.ascender, line.descender});
    if (line.width > 0.0f) {
      left = std::min(left, x);
      right = std::max(right, x + line.width);
    }
    for (const Item& item : line.items) {
      if (!item.glyph->hasBitmap || isSpace(item.c)) continue;
      PlacedGlyph p;
      // Y grows downwards, so the bearing is subtracted: baseline 20 and bearingY 9 put the
      // bitmap's top at 11.
      p.position = {std::round(x + item.x) + static_cast<float>(item.glyph->bearingX),
                    baseline - static_cast<float>(item.glyph->bearingY)};
      p.width = item.glyph->rect.width;
      p.height = item.glyph->rect.height;
      p.page = item.glyph->rect.page;
      p.atlasX = item.glyph->rect.x;
      p.atlasY = item.glyph->rect.y;
      p.codepoint = item.c;
      p.line = static_cast<int>(l);
      p.missing = item.glyph->missing;
      out.glyphs.push_back(p);
    }
  }
  if (widest <= 0.0f) left = right = 0.0f;
  out.rect = {left, top, right - left, y};
  return out;
}

glm::vec2 measureText(Font& font, std::string_view utf8, const TextStyle& style) {
  return layoutText(font, utf8, style).size;
}

}  // namespace ah
