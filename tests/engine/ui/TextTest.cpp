/*
 * Checks how text is broken into lines, aligned and coloured, first in UiTextLayout alone and then
 * through Text elements on a canvas. The layout takes a string, a style, a box and a measurer, and
 * returns a block of lines made of coloured runs. A measurer with a fixed advance makes every
 * width a matter of counting code points, so the expected breaks can be worked out by hand. The
 * last test swaps in another measurer to show that UiSystem uses the one it is given.
 */
#include <gtest/gtest.h>

#include "engine/ui/FixedAdvanceMeasurer.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTextLayout.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {
namespace {

// Reduces a block to its plain lines, so the cases compare the breaks without regard to runs or
// positions.
std::vector<std::string> lineTexts(const UiTextBlock& b) {
  std::vector<std::string> out;
  for (const UiTextLine& l : b.lines) out.push_back(l.text());
  return out;
}

// Font size 20: every code point is 10 pixels wide, lines are 20 pixels apart.
TEST(UiText, LinesBreakOnNewlinesAndWrapToTheWidth) {
  struct Case {
    const char* name;
    const char* text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
  };
  // A width of 120 holds 12 code points: "your soccer" takes 11 and fits, while adding " ball"
  // would need 16, so the line breaks there. At width 30 the Chinese text breaks after every third
  // character, without needing spaces.
  const Case cases[] = {
      {"fits", "the ball", 200, true, {"the ball"}},
      {"explicit breaks, empty line kept", "one\n\ntwo", 200, true, {"one", "", "two"}},
      {"windows line ends", "one\r\ntwo", 200, true, {"one", "two"}},
      {"wraps at spaces", "your soccer ball is on the rooftop", 120, true, {"your soccer", "ball is on", "the rooftop"}},
      {"spaces at a break vanish", "aaaa    bbbb", 60, true, {"aaaa", "bbbb"}},
      {"a long word breaks between letters", "abcdefghij", 40, true, {"abcd", "efgh", "ij"}},
      {"no wrapping runs past the edge", "your soccer ball", 50, false, {"your soccer ball"}},
      {"colour tags take no room", "<color=#ff0000>your</color> soccer", 110, true, {"your soccer"}},
      {"Cyrillic counts code points, not bytes", "мяч на крыше", 70, true, {"мяч на", "крыше"}},
      {"Chinese wraps between characters", "你的足球在屋顶上", 30, true, {"你的足", "球在屋", "顶上"}},
  };
  FixedAdvanceMeasurer m;
  for (const Case& c : cases) {
    // The last two flags switch on rich text and wrapping.
    UiTextStyle style{"DejaVuSans", 20, Color::white(), TextAnchor::UpperLeft, true, c.wrap};
    const UiTextBlock b = UiTextLayout::layout(c.text, style, {0, 0, c.width, 400}, m);
    EXPECT_EQ(lineTexts(b), c.lines) << c.name;
    for (const UiTextLine& l : b.lines) {
      // Without wrapping a line may be wider than its box, as with 16 code points (160 pixels) in
      // a width of 50.
      if (c.wrap) {
        EXPECT_LE(l.width, c.width + 1e-3f) << c.name << ": " << l.text();
      }
    }
  }
}

TEST(UiText, NineWayAlignmentPlacesTheBlock) {
  // Two lines of 4 and 2 code points (40 and 20 pixels) in a 100 x 100 box at (10, 10).
  struct Case {
    TextAnchor a;
    Vec2 first, second;  // top-left of each line
  };
  // Each line is aligned by its own width and the block by its full height of 40. For MiddleRight
  // the top is 10 + (100 - 40) / 2 = 40, and the lines start at 110 - 40 = 70 and 110 - 20 = 90.
  const Case cases[] = {
      {TextAnchor::UpperLeft, {10, 10}, {10, 30}},    {TextAnchor::UpperCenter, {40, 10}, {50, 30}},
      {TextAnchor::UpperRight, {70, 10}, {90, 30}},   {TextAnchor::MiddleLeft, {10, 40}, {10, 60}},
      {TextAnchor::MiddleCenter, {40, 40}, {50, 60}}, {TextAnchor::MiddleRight, {70, 40}, {90, 60}},
      {TextAnchor::LowerLeft, {10, 70}, {10, 90}},    {TextAnchor::LowerCenter, {40, 70}, {50, 90}},
      {TextAnchor::LowerRight, {70, 70}, {90, 90}},
  };
  FixedAdvanceMeasurer m;
  for (const Case& c : cases) {
    UiTextStyle style{"DejaVuSans", 20, Color::white(), c.a, true, true};
    const UiTextBlock b = UiTextLayout::layout("play\nme", style, {10, 10, 100, 100}, m);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[0].position, c.first) << enumNames(c.a)[static_cast<int>(c.a)];
    EXPECT_EQ(b.lines[1].position, c.second) << enumNames(c.a)[static_cast<int>(c.a)];
  }
}

TEST(UiText, RichTextColoursRunsAndLeavesUnknownTagsAlone) {
  FixedAdvanceMeasurer m;
  UiTextStyle style{"DejaVuSans", 20, Color::white(), TextAnchor::UpperLeft, true, false};
  // The empty box sets no limit here, because wrapping is off.
  const UiTextBlock b = UiTextLayout::layout("hit <color=red>12</color> <b>ok</b> <wave>", style, {0, 0, 0, 0}, m);
  ASSERT_EQ(b.lines.size(), 1u);
  const UiTextLine& l = b.lines[0];
  EXPECT_EQ(l.text(), "hit 12 ok <wave>");
  // Only colour changes split the line: "hit ", the red "12", and the rest. The bold tags are
  // removed without starting a run, and the unknown tag stays as text.
  ASSERT_EQ(l.runs.size(), 3u);
  EXPECT_EQ(l.runs[1].text, "12");
  EXPECT_EQ(l.runs[1].color, Color(1, 0, 0));
  // "hit " is four code points of 10 pixels, so the red run starts at 40.
  EXPECT_FLOAT_EQ(l.runs[1].x, 40);
  EXPECT_EQ(l.runs[2].color, Color::white());

  style.richText = false;
  EXPECT_EQ(UiTextLayout::layout("<color=red>x</color>", style, {}, m).lines[0].text(), "<color=red>x</color>");
  EXPECT_EQ(RichText::strip("<color=#00ff0080>ok</color>"), "ok");
  // Eight digits are red, green, blue and alpha; the last pair, 80 in hex, is 128 of 255.
  EXPECT_EQ(RichText::parseColor("#00ff0080"), Color(0, 1, 0, 128 / 255.0f));
  EXPECT_FALSE(RichText::parseColor("#12345"));
}

// Measures every code point as 7 pixels: the layout must use whatever the renderer plugs in.
class SevenPixelMeasurer final : public TextMeasurer {
 public:
  // Ignores font and size, so its widths can't be mistaken for ones derived from the font size.
  float measure(std::string_view s, const std::string&, float) const override {
    return 7.0f * static_cast<float>(codePointCount(s));
  }
  float lineHeight(const std::string&, float) const override { return 9; }
};

TEST(UiText, TextElementsUseTheCanvasScaleAndTheInstalledMeasurer) {
  TestWorld w;
  Canvas& canvas = makeCanvas(w);
  GameObject& o = w.make("info", &canvas.gameObject());
  // The fixed advance is half the font size, so at size 10 the 30 pixels hold 6 code points and
  // each word gets its own line.
  place(o, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {30, 100});
  auto& text = o.addComponent<Text>();
  text.text = "find the kid";
  text.fontSize = 10;
  UiSystem& ui = w->system<UiSystem>();
  w.frame();
  ASSERT_EQ(ui.drawList().size(), 1u);
  EXPECT_EQ(lineTexts(ui.drawList()[0].text), (std::vector<std::string>{"find", "the", "kid"}));
  EXPECT_FLOAT_EQ(ui.drawList()[0].fontSize, 10);

  ui.setTextMeasurer(std::make_shared<SevenPixelMeasurer>());
  w.frame();
  // At 7 pixels "find" takes 28 of 30, so the breaks stay the same; it is the line height of 9
  // that shows the new measurer at work.
  EXPECT_EQ(lineTexts(ui.drawList()[0].text), (std::vector<std::string>{"find", "the", "kid"}));
  EXPECT_FLOAT_EQ(ui.drawList()[0].text.lineHeight, 9);
  text.text = "find the kid now";
  // Now the breaks tell the measurers apart: "find the kid" needs 12 * 7 = 84 pixels and must wrap
  // at 60, though at 5 pixels a code point it would just fit.
  place(o, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {60, 100});
  w.frame();
  EXPECT_EQ(lineTexts(ui.drawList()[0].text), (std::vector<std::string>{"find the", "kid now"}));
}

}  // namespace
}  // namespace ah::test
