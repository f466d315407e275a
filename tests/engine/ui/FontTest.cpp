/*
 * Exercises text from the bottom up: finding font files, choosing a font for each character,
 * packing glyphs into atlas pages, then breaking and aligning lines. The order of the font chain
 * checked first gives meaning to the face numbers used later: 0 is DejaVu Sans and 1 is the
 * Chinese font. Real installed fonts are used, so sizes are mostly checked against each other or
 * against a limit, not against fixed pixel counts. No GL context is created here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ui/gl/Font.h"
#include "engine/ui/FontLocator.h"
#include "engine/ui/TextLayout.h"

namespace ah {
namespace {

// ASSERT cannot be used in a function that returns a value, so a missing font is only recorded
// here and callers must check the pointer before using it.
std::unique_ptr<Font> defaultFont(const AtlasSettings& atlas = {}) {
  auto font = Font::loadDefault(atlas);
  EXPECT_TRUE(font) << "no fonts found (fonts-dejavu-core and fonts-wqy-microhei are needed)";
  return font;
}

TEST(FontLocator, FindsTheLatinAndChineseFontsInChainOrder) {
  const auto chain = FontLocator::defaultChain();
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_NE(chain[0].find("DejaVuSans"), std::string::npos) << chain[0];
  EXPECT_NE(chain[1].find("wqy-microhei"), std::string::npos) << chain[1];
}

TEST(FontLocator, AsksFontconfigWhenNoWellKnownPathExists) {
  // The listed path does not exist, so the lookup has to fall back to the family name.
  auto path = FontLocator::locate({{"/nonexistent/fonts/DejaVuSans.ttf"}, "DejaVu Sans"});
  ASSERT_TRUE(path) << "fc-match (package fontconfig) found nothing";
  EXPECT_NE(path->find("DejaVuSans"), std::string::npos) << *path;
  EXPECT_FALSE(FontLocator::locate({{"/nonexistent/a.ttf"}, ""}));
}

TEST(Font, EachCharacterComesFromTheFirstFontThatHasIt) {
  auto font = defaultFont();
  ASSERT_TRUE(font);
  struct Case {
    char32_t c;
    int face;
  };
  // Latin and Cyrillic come from the first font and Chinese from the second. The last two code
  // points are in neither: they get face -1, yet still have a bitmap and an advance, so text
  // containing them keeps its place on the line.
  const Case cases[] = {{U'H', 0}, {U'П', 0}, {U'у', 0}, {U'暂', 1}, {U'停', 1}, {0x10FFFF, -1}, {0xF0000, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(font->faceFor(c.c), c.face) << std::hex << static_cast<uint32_t>(c.c);
    const Glyph& g = font->glyph(c.c, 24);
    EXPECT_EQ(g.missing, c.face < 0);
    EXPECT_TRUE(g.hasBitmap);
    EXPECT_GT(g.advance, 0.0f);
  }
  // Cached: the same glyph object comes back, and sizes are kept apart.
  EXPECT_EQ(&font->glyph(U'H', 24), &font->glyph(U'H', 24));
  EXPECT_GT(font->glyph(U'H', 48).rect.height, font->glyph(U'H', 24).rect.height);
}

TEST(GlyphAtlas, GrowsThenOpensPagesWithoutMovingWhatIsPlaced) {
  AtlasSettings small;
  small.pageWidth = 64;
  small.initialHeight = 32;
  small.maxHeight = 128;
  auto font = defaultFont(small);
  ASSERT_TRUE(font);
  // Copied, not held by reference, so the later comparison does not depend on where the cache
  // keeps its glyphs while hundreds of bytes of atlas are added around them.
  const Glyph first = font->glyph(U'A', 30);
  // Pages hold one byte per pixel, row after row: with a page 64 wide and a rectangle at x 3, y 2,
  // its second row starts at (2 + 1) * 64 + 3 = 195. The page is looked up again on each call
  // because adding glyphs may have replaced its storage.
  auto pixelsOf = [&](const AtlasRect& r) {
    std::vector<uint8_t> out;
    const auto& page = font->atlas().pages()[static_cast<size_t>(r.page)];
    for (int y = 0; y < r.height; ++y) {
      const uint8_t* row = &page.pixels[static_cast<size_t>((r.y + y) * page.width + r.x)];
      out.insert(out.end(), row, row + r.width);
    }
    return out;
  };
  const auto before = pixelsOf(first.rect);
  std::vector<AtlasRect> rects{first.rect};
  // No character may occur twice here: a repeat would return the cached rectangle and be reported
  // as an overlap below.
  for (char32_t c : std::u32string(U"BCDEFGHIJKLMNOPQRSTUVWXYZабвгдежзийклмн暂停继续")) {
    rects.push_back(font->glyph(c, 30).rect);
  }
  const auto& pages = font->atlas().pages();
  ASSERT_GE(pages.size(), 2u);
  // A page has to grow to its full height before another is opened.
  EXPECT_EQ(pages[0].height, 128);
  EXPECT_EQ(pixelsOf(first.rect), before);
  for (size_t i = 0; i < rects.size(); ++i) {
    const AtlasRect& a = rects[i];
    const auto& page = pages[static_cast<size_t>(a.page)];
    ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= page.width && a.y + a.height <= page.height) << i;
    for (size_t j = 0; j < i; ++j) {
      const AtlasRect& b = rects[j];
      // Rectangles that only share an edge do not overlap: with a.x 0, width 10 and b.x 10, the
      // test 10 < 10 is false. Rectangles on different pages never do.
      const bool overlap = a.page == b.page && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                           b.y < a.y + a.height;
      ASSERT_FALSE(overlap) << i << " overlaps " << j;
    }
  }
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = defaultFont();
    ASSERT_TRUE(font);
  }
  std::unique_ptr<Font> font;
};

TEST_F(TextLayoutTest, WrapsAtSpacesAroundChineseAndInsideOverlongWords) {
  struct Case {
    const char* name;
    const char* text;
    float wrap;
    size_t lines;
  };
  // A line count of 0 means the exact number depends on the font; such rows only need at least two
  // lines, each within the wrap width. A wrap of 0 turns wrapping off, so only newlines break, and
  // the empty line between two of them counts.
  const Case cases[] = {
      {"no wrap", "one two three four", 0.0f, 1},
      {"newlines", "one\ntwo\n\nfour", 0.0f, 4},
      {"spaces", "one two three four five six", 90.0f, 0},
      {"chinese", "按任意键继续游戏暂停中", 70.0f, 0},
      {"long word", "Supercalifragilistic", 60.0f, 0},
  };
  TextStyle style;
  style.pixelSize = 16;
  const float lineHeight = font->lineMetrics(0, 16).ascender + font->lineMetrics(0, 16).descender;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    style.wrapWidth = c.wrap;
    const TextLayout layout = layoutText(*font, c.text, style);
    if (c.lines) {
      EXPECT_EQ(layout.lines.size(), c.lines);
    }
    if (c.wrap > 0.0f) {
      EXPECT_GE(layout.lines.size(), 2u);
      for (const TextLine& line : layout.lines) EXPECT_LE(line.width, c.wrap);
    }
    EXPECT_GE(layout.size.y, lineHeight * static_cast<float>(layout.lines.size()) - 1.0f);
  }
  // Collects the first character of each line by watching for a change in the glyphs' line number.
  // Lines without glyphs add nothing.
  auto lineStarts = [](const TextLayout& layout) {
    std::u32string firsts;
    for (size_t g = 0; g < layout.glyphs.size(); ++g) {
      if (g == 0 || layout.glyphs[g].line != layout.glyphs[g - 1].line) firsts += layout.glyphs[g].codepoint;
    }
    return firsts;
  };
  // Words stay whole when they fit: every line starts a word.
  style.wrapWidth = 90.0f;
  const std::u32string starts = lineStarts(layoutText(*font, "one two three four five six", style));
  ASSERT_GE(starts.size(), 3u);
  // o, t, f and s are the first letters of the six words. A break inside "three", for example,
  // would start a line with h, r or e and fail.
  for (char32_t c : starts) EXPECT_NE(std::u32string(U"otfs").find(c), std::u32string::npos);
  // Closing punctuation never starts a line.
  style.wrapWidth = 40.0f;
  const std::u32string chinese = lineStarts(layoutText(*font, "暂停，继续。好的", style));
  ASSERT_GE(chinese.size(), 2u);
  EXPECT_EQ(chinese.find_first_of(U"，。"), std::u32string::npos) << chinese.size();
}

TEST_F(TextLayoutTest, AlignsLinesWithinTheBox) {
  TextStyle style;
  style.pixelSize = 20;
  const glm::vec2 box(300.0f, 200.0f);
  struct Case {
    HorizontalAlign h;
    VerticalAlign v;
  };
  for (auto h : {HorizontalAlign::Left, HorizontalAlign::Centre, HorizontalAlign::Right}) {
    for (auto v : {VerticalAlign::Top, VerticalAlign::Middle, VerticalAlign::Bottom}) {
      style.horizontal = h;
      style.vertical = v;
      const TextLayout layout = layoutText(*font, "Resume\nMain menu", style, box);
      ASSERT_EQ(layout.lines.size(), 2u);
      for (const TextLine& line : layout.lines) {
        const float expectedX = h == HorizontalAlign::Left     ? 0.0f
                                : h == HorizontalAlign::Centre ? (box.x - line.width) / 2.0f
                                                               : box.x - line.width;
        EXPECT_NEAR(line.origin.x, expectedX, 1.0f);
      }
      const float expectedTop = v == VerticalAlign::Top      ? 0.0f
                                : v == VerticalAlign::Middle ? (box.y - layout.size.y) / 2.0f
                                                             : box.y - layout.size.y;
      EXPECT_NEAR(layout.rect.y, expectedTop, 1.0f);
      // layout.rect holds x, y, width and height, so its w component is the height.
      EXPECT_NEAR(layout.rect.w, layout.size.y, 0.01f);
    }
  }
}

TEST_F(TextLayoutTest, MeasuresWithoutTrailingSpacesAndTabsAsFourSpaces) {
  TextStyle style;
  const float word = measureText(*font, "Hello", style).x;
  EXPECT_GT(word, 0.0f);
  EXPECT_NEAR(measureText(*font, "Hello   ", style).x, word, 0.01f);
  EXPECT_EQ(measureText(*font, "", style).x, 0.0f);
  const float space = font->glyph(U' ', style.pixelSize).advance;
  // The x after the tab matters: a tab at the end of the text could be dropped like the trailing
  // spaces above.
  EXPECT_NEAR(measureText(*font, "\tx", style).x, measureText(*font, "x", style).x + 4.0f * space, 0.5f);
  // Control characters take no room; '\r' before '\n' is not a second line.
  EXPECT_NEAR(measureText(*font, "He\x01llo", style).x, word, 0.5f);
  EXPECT_EQ(layoutText(*font, "a\r\nb", style).lines.size(), 2u);
}

TEST_F(TextLayoutTest, KerningTightensPairsTheFontKerns) {
  TextStyle with, without;
  without.kerning = false;
  const float kerned = measureText(*font, "AVAV", with).x, plain = measureText(*font, "AVAV", without).x;
  // Without kerning for this pair both widths must be the same, which is checked before the rest
  // is skipped.
  if (font->kerning(U'A', U'V', 16) == 0.0f) {
    EXPECT_EQ(kerned, plain);
    GTEST_SKIP() << "this DejaVu build has no legacy kerning table";
  }
  EXPECT_LT(kerned, plain);
}

}  // namespace
}  // namespace ah
