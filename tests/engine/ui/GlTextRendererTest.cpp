/*
 * Draws laid-out text into an offscreen GL context and judges the result by the pixels read back.
 * A test lays out text, which also puts its glyphs into the font's atlas, clears the target,
 * draws, and compares lit pixels with the rectangle or glyph positions the layout gave. The batch
 * tests also read the renderer's running counts of draw calls and uploads, which shows whether
 * unchanged text is sent again.
 */
#include <gtest/gtest.h>

#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/gl/Font.h"
#include "engine/ui/gl/GlTextRenderer.h"
#include "engine/ui/TextLayout.h"
#include "tests/engine/render/GlTestSupport.h"

namespace ah {
namespace {

class GlTextRendererTest : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before the context is used.
    if (HasFatalFailure()) return;
    font = Font::loadDefault();
    ASSERT_TRUE(font) << "no fonts (fonts-dejavu-core, fonts-wqy-microhei)";
    text = GlTextRenderer::create(*context, test::shaderDir());
    ASSERT_TRUE(text);
  }
  void TearDown() override {
    // The renderer was created on the context, so it has to go before the base class tears that
    // down.
    text.reset();
    test::GlTest::TearDown();
  }
  // Rendering a view with nothing in it leaves a black target, so lit pixels afterwards come from
  // the text.
  void clear() {
    ViewParams view;
    view.clearColour = {0, 0, 0, 1};
    renderer->render(view, {}, {});
  }
  // Looks at red alone, so it suits white or grey text and would miss pure green. Grey at 0.2 is
  // about 51 of 255 and counts as unlit, which the batch test relies on.
  static bool lit(const PixelImage& image, int x, int y) { return image.at(x, y).x > 64; }

  std::unique_ptr<Font> font;
  std::unique_ptr<GlTextRenderer> text;
};

TEST_F(GlTextRendererTest, GlyphPixelsFallInsideTheMeasuredRectangleInEveryScript) {
  const glm::vec2 at(12.0f, 20.0f);
  for (const char* s : {"Hello", "Пауза", "暂停"}) {
    SCOPED_TRACE(s);
    TextStyle style;
    style.pixelSize = 28;
    const TextLayout layout = layoutText(*font, s, style);
    // A missing character would be drawn as a box that also fits the rectangle, so it is ruled out
    // first.
    for (const PlacedGlyph& g : layout.glyphs) EXPECT_FALSE(g.missing) << std::hex << uint32_t(g.codepoint);
    clear();
    text->draw(*font, layout, at, {1, 1, 1, 1});
    const PixelImage image = context->readPixels();
    // The rectangle is relative to the drawing position. With at.x 12, an offset of 0 and a width
    // of 70.3, x0 is 12 and x1 is 12 + 71 = 83.
    const int x0 = int(at.x + layout.rect.x), y0 = int(at.y + layout.rect.y);
    const int x1 = x0 + int(std::ceil(layout.rect.z)), y1 = y0 + int(std::ceil(layout.rect.w));
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (!lit(image, x, y)) continue;
        // One pixel of slack for antialiased edges.
        if (x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1) {
          ++inside;
        } else {
          ++outside;
        }
      }
    }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
    // And the text really spans its rectangle: lit pixels near both ends.
    int leftmost = image.width, rightmost = -1;
    for (int y = y0; y <= y1; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (lit(image, x, y)) {
          leftmost = std::min(leftmost, x);
          rightmost = std::max(rightmost, x);
        }
      }
    }
    EXPECT_LE(leftmost - x0, 4);
    EXPECT_LE(x1 - rightmost, 4);
  }
}

TEST_F(GlTextRendererTest, AMissingCharacterDrawsAHollowBox) {
  for (char32_t c : {char32_t(0x10FFFF), char32_t(0xF0000)}) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    TextStyle style;
    style.pixelSize = 48;
    // The UTF-8 bytes of U+10FFFF and U+F0000, the same two code points the font test finds in
    // neither font.
    const std::string utf8 = c == 0x10FFFF ? "\xF4\x8F\xBF\xBF" : "\xF3\xB0\x80\x80";
    const TextLayout layout = layoutText(*font, utf8, style);
    ASSERT_EQ(layout.glyphs.size(), 1u);
    const PlacedGlyph& g = layout.glyphs[0];
    EXPECT_TRUE(g.missing);
    clear();
    const glm::vec2 at(30.0f, 10.0f);
    text->draw(*font, layout, at, {1, 1, 1, 1});
    const PixelImage image = context->readPixels();
    const int left = int(at.x + g.position.x), top = int(at.y + g.position.y);
    // The last pixel inside the box: from 30 with a width of 20 that is 49, not 50.
    const int right = left + g.width - 1, bottom = top + g.height - 1;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    EXPECT_TRUE(lit(image, left, midY));
    EXPECT_TRUE(lit(image, right, midY));
    EXPECT_TRUE(lit(image, midX, top));
    EXPECT_TRUE(lit(image, midX, bottom));
    // The edges are lit and the middle is dark. The point 5 pixels in from the corner limits how
    // thick the outline may be, and the points 3 pixels outside show that it does not spill over.
    EXPECT_FALSE(lit(image, midX, midY));
    EXPECT_FALSE(lit(image, left + 5, top + 5));
    EXPECT_FALSE(lit(image, left - 3, midY));
    EXPECT_FALSE(lit(image, right + 3, midY));
  }
}

TEST_F(GlTextRendererTest, TextOnAWorldQuadReadsTheRightWayRound) {
  // A full block: its box's top-left sits on the local origin and it extends along +X and
  // down -Y, so a camera looking along +Z at the origin sees it below and right of centre.
  TextStyle style;
  style.pixelSize = 32;
  const TextLayout layout = layoutText(*font, "\u2588", style);
  ASSERT_EQ(layout.glyphs.size(), 1u);
  ViewParams view;
  view.view = ViewParams::lookAt({0, 0, -3}, {0, 0, 0});
  view.projection = ViewParams::perspective(60.0f, float(kWidth) / float(kHeight), 0.1f, 100.0f);
  // Keeps the black background from clear() below.
  view.clear = ClearMode::None;
  clear();
  // At 1/32 of a unit per pixel, text of 32 pixels is about one unit tall in the world.
  text->drawInWorld(*font, layout, glm::mat4(1.0f), 1.0f / 32.0f, view, {1, 1, 1, 1});
  const PixelImage image = context->readPixels();
  int count = 0;
  double sx = 0, sy = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (lit(image, x, y)) {
        ++count;
        sx += x;
        sy += y;
      }
    }
  }
  ASSERT_GT(count, 100);
  // Image rows count downwards, so a larger mean y is lower on the screen. Text mirrored left to
  // right would fail the first check, text upside down the second.
  EXPECT_GT(sx / count, kWidth / 2);
  EXPECT_GT(sy / count, kHeight / 2);
}

TEST_F(GlTextRendererTest, ColourAndAtlasGrowthReachTheScreen) {
  TextStyle style;
  style.pixelSize = 20;
  const TextLayout first = layoutText(*font, "A", style);
  clear();
  text->draw(*font, first, {4, 4}, {1, 0, 0, 1});
  // New glyphs after the first draw must be uploaded before the next one.
  style.pixelSize = 60;
  // The layout adds this glyph to the atlas after the first draw. Nothing is cleared in between,
  // so both texts end up in one image.
  const TextLayout later = layoutText(*font, "继", style);
  text->draw(*font, later, {40, 20}, {0, 1, 0, 1});
  const PixelImage image = context->readPixels();
  int red = 0, green = 0;
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    // Four bytes per pixel, red first. Asking for one strong channel and one weak one leaves out
    // faint edge pixels.
    if (image.pixels[i] > 128 && image.pixels[i + 1] < 32) ++red;
    if (image.pixels[i + 1] > 128 && image.pixels[i] < 32) ++green;
  }
  EXPECT_GT(red, 10);
  EXPECT_GT(green, 100);
}

// A batch gathers many texts into one draw per atlas page; a tiny atlas spreads a few glyphs
// over several pages.
TEST_F(GlTextRendererTest, ABatchDrawsOnceAPageAndUploadsOnlyWhatChanged) {
  AtlasSettings tiny;
  tiny.pageWidth = 48;
  tiny.initialHeight = 32;
  // Equal to the initial height, so a page cannot grow and glyphs that no longer fit must open
  // another.
  tiny.maxHeight = 32;
  auto small = Font::loadDefault(tiny);
  ASSERT_TRUE(small);
  TextStyle style;
  style.pixelSize = 20;
  const TextLayout top = layoutText(*small, "ABCDEF", style);
  const TextLayout bottom = layoutText(*small, "ghij", style);
  std::set<int> pages;
  for (const TextLayout* l : {&top, &bottom}) {
    for (const PlacedGlyph& g : l->glyphs) pages.insert(g.page);
  }
  ASSERT_GE(pages.size(), 2u) << "the tiny atlas should need more than one page";

  GlTextRenderer::Batch batch;
  // The batch is emptied and filled again each time, even when nothing differs, so skipping an
  // upload has to come from the contents being the same and not from the batch being left alone.
  auto draw = [&](const glm::vec4& bottomColour) {
    batch.clear();
    text->append(*small, top, {4, 4}, {1, 1, 1, 1}, nullptr, batch);
    text->append(*small, bottom, {4, 50}, bottomColour, nullptr, batch);
    clear();
    text->drawBatch(*small, batch, 0);
    return context->readPixels();
  };
  auto litIn = [](const PixelImage& image, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < image.width; ++x) n += lit(image, x, y);
    }
    return n;
  };
  struct Step {
    const char* what;
    glm::vec4 bottomColour;
    bool uploads;
  };
  // The order matters: each row is compared with what the row before it left uploaded.
  const Step steps[] = {
      {"first draw", {1, 1, 1, 1}, true},
      {"unchanged", {1, 1, 1, 1}, false},
      {"a text's colour changed", {0.2f, 0.2f, 0.2f, 1}, true},
      {"unchanged again", {0.2f, 0.2f, 0.2f, 1}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The counters run on over the renderer's life, so only the difference across one draw says
    // anything.
    const int draws = text->drawCalls(), uploads = text->uploads();
    const PixelImage image = draw(step.bottomColour);
    EXPECT_EQ(text->drawCalls() - draws, static_cast<int>(pages.size()));
    if (step.uploads) {
      EXPECT_GT(text->uploads(), uploads);
    } else {
      EXPECT_EQ(text->uploads(), uploads);
    }
    EXPECT_GT(litIn(image, 0, 40), 40) << "the first text shows";
    const bool bright = step.bottomColour.x > 0.5f;
    // The texts start at y 4 and y 50, and the two bands, rows 0 to 39 and 46 to the end, keep
    // them apart. Dimmed to 0.2 the second text falls below the lit threshold, so its old bright
    // colour would show up here as a failure.
    EXPECT_EQ(litIn(image, 46, image.height) > 20, bright) << "the second text shows in its colour";
  }
}

// Text under a mask is cut on the CPU: nothing outside the clip, and inside it the very pixels
// the uncut text has there.
TEST_F(GlTextRendererTest, ClippedTextKeepsExactlyThePartInsideItsClip) {
  TextStyle style;
  style.pixelSize = 28;
  const TextLayout layout = layoutText(*font, "Wobble", style);
  GlTextRenderer::Batch batch;
  auto draw = [&](const glm::vec4* clip) {
    batch.clear();
    text->append(*font, layout, {6, 20}, {1, 1, 1, 1}, clip, batch);
    clear();
    text->drawBatch(*font, batch, 0);
    return context->readPixels();
  };
  const PixelImage whole = draw(nullptr);
  // Left, top, right and bottom, not a size: the region is 40 pixels wide and 12 high, with the
  // right and bottom edges excluded.
  const glm::vec4 clip(30, 28, 70, 40);  // through the middle of the word
  const PixelImage cut = draw(&clip);
  int inside = 0;
  for (int y = 0; y < cut.height; ++y) {
    for (int x = 0; x < cut.width; ++x) {
      const bool in = x >= clip[0] && x < clip[2] && y >= clip[1] && y < clip[3];
      if (!in) {
        EXPECT_FALSE(lit(cut, x, y)) << "outside the clip at " << x << "," << y;
        continue;
      }
      inside += lit(cut, x, y);
      // A glyph cut at the clip must keep its scale and position: squeezing the whole glyph into
      // the smaller area would also stay inside the clip, but its pixels would differ from the
      // uncut text.
      EXPECT_LE(test::colourDistance(cut.at(x, y), whole.at(x, y)), 2) << "inside the clip at " << x << "," << y;
    }
  }
  // Keeps a clip that removes all of the text from passing.
  EXPECT_GT(inside, 30);
}

}  // namespace
}  // namespace ah
