/*
 * Checks where overlay texts, overlay images and 3D texts end up in UiSystem's lists. An overlay
 * takes its place from its object's transform: x and y are fractions of the screen with y running
 * down, and z gives the drawing order, while offsets and insets are in pixels. 3D text goes to
 * worldTexts() instead, with a rectangle around its object and a matrix into the scene. Each test
 * sets the fields, runs a frame so that the lists are built, and then reads them.
 */
#include <gtest/gtest.h>

#include "engine/ui/OverlayImage.h"
#include "engine/ui/OverlayText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {
namespace {

// Font size 20: 10 pixels a code point, 20 a line. Screen 1000 x 500.
TEST(UiOverlay, TextSitsAtItsNormalisedPositionPlusThePixelOffset) {
  struct Case {
    const char* name;
    Vec2 position, offset;
    TextAnchor anchor;
    UiRect want;  // of "score" (50 x 20)
  };
  // The anchor names the point of the text that sits on the position. For the lower-right case,
  // 0.95 * 1000 and 0.925 * 500 give (950, 462.5), and taking off 50 x 20 leaves (900, 442.5).
  const Case cases[] = {
      {"top-left corner", {0, 0}, {0, 0}, TextAnchor::UpperLeft, {0, 0, 50, 20}},
      {"centre, centred", {0.5f, 0.5f}, {0, 0}, TextAnchor::MiddleCenter, {475, 240, 50, 20}},
      {"near the bottom-right, hung by its lower right", {0.95f, 0.925f}, {0, 0}, TextAnchor::LowerRight,
       {900, 442.5f, 50, 20}},
      {"moved by the offset", {0.5f, 0.5f}, {-30, 12}, TextAnchor::UpperLeft, {470, 262, 50, 20}},
  };
  for (const Case& c : cases) {
    TestWorld w;
    w->system<UiSystem>().setScreenSize(1000, 500);
    GameObject& o = w.make("GoldText");
    o.transform().setPosition({c.position.x, c.position.y, 0});
    auto& t = o.addComponent<OverlayText>();
    t.text = "score";
    t.fontSize = 20;
    t.anchor = c.anchor;
    t.pixelOffset = c.offset;
    w.frame();
    const auto& list = w->system<UiSystem>().drawList();
    // Stops here on a wrong count, because the lines below index the first item.
    ASSERT_EQ(list.size(), 1u) << c.name;
    EXPECT_EQ(list[0].rect, c.want) << c.name;
    ASSERT_EQ(list[0].text.lines.size(), 1u);
    EXPECT_EQ(list[0].text.lines[0].position, c.want.min()) << c.name;
  }
}

TEST(UiOverlay, LinesOfABlockLineUpByTheAlignment) {
  struct Case {
    TextAlignment alignment;
    float secondLineX;  // "12" (20 px) under "score" (50 px), block hung from (500, 250)
  };
  // The second line has 50 - 20 = 30 pixels to spare: none of it goes in front for left, 15 for
  // centre and 30 for right.
  const Case cases[] = {{TextAlignment::Left, 500}, {TextAlignment::Center, 515}, {TextAlignment::Right, 530}};
  for (const Case& c : cases) {
    TestWorld w;
    w->system<UiSystem>().setScreenSize(1000, 500);
    GameObject& o = w.make("Timer");
    o.transform().setPosition({0.5f, 0.5f, 0});
    auto& t = o.addComponent<OverlayText>();
    t.text = "score\n12";
    t.fontSize = 20;
    t.alignment = c.alignment;
    w.frame();
    const UiDrawItem& d = w->system<UiSystem>().drawList().at(0);
    // Alignment moves lines inside the block only; the block keeps its rectangle, as wide as its
    // longest line and two lines high.
    EXPECT_EQ(d.rect, UiRect(500, 250, 50, 40));
    EXPECT_EQ(d.text.lines.at(0).position, Vec2(500, 250));
    EXPECT_EQ(d.text.lines.at(1).position, Vec2(c.secondLineX, 270)) << static_cast<int>(c.alignment);
  }
}

TEST(UiOverlay, ImagesUseTheirPixelInsetAroundThePointAndDrawInDepthOrder) {
  TestWorld w;
  UiSystem& ui = w->system<UiSystem>();
  ui.setScreenSize(1000, 500);
  GameObject& hit = w.make("hitmarker");
  // The object with the higher z is made first, so creation order alone would give the wrong list.
  hit.transform().setPosition({0.5f, 0.5f, 2});
  auto& marker = hit.addComponent<OverlayImage>();
  marker.texture = "textures/hitmarker";
  // The inset's x and y count from the object's point at (500, 250) and the rest is the size, so
  // -16 puts the left edge at 484 and the top at 234.
  marker.pixelInset = {-16, -16, 32, 32};
  marker.color = {1, 0, 0, 0.5f};
  GameObject& cross = w.make("crosshair");
  cross.transform().setPosition({0.5f, 0.5f, 1});
  cross.addComponent<OverlayImage>().pixelInset = {-8, -8, 16, 16};
  // A canvas draws over every overlay.
  Canvas& canvas = makeCanvas(w);
  // makeCanvas switched the screen to 1280 x 720, so the size is set again for the expected pixels
  // to hold.
  ui.setScreenSize(1000, 500);
  GameObject& panel = w.make("Panel", &canvas.gameObject());
  panel.addComponent<RectTransform>();
  panel.addComponent<Image>();
  w.frame();
  const auto& list = ui.drawList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].rect, UiRect(492, 242, 16, 16)) << "lower z first";
  EXPECT_EQ(list[1].rect, UiRect(484, 234, 32, 32));
  EXPECT_EQ(list[1].image, "textures/hitmarker");
  EXPECT_EQ(list[1].color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(list[2].source, panel.getComponent<Image>());

  // Disabled and hidden overlays draw nothing.
  marker.setEnabled(false);
  cross.setActive(false);
  w.frame();
  // The one item left is the canvas panel; one overlay went by its component, the other by its
  // object.
  EXPECT_EQ(ui.drawList().size(), 1u);
}

TEST(UiOverlay, Text3DHangsAroundItsObjectInTheScene) {
  TestWorld w;
  GameObject& o = w.make("numPadText");
  o.transform().setPosition({2, 1, 3});
  auto& t = o.addComponent<Text3D>();
  t.text = "1234";
  t.fontSize = 20;
  // A 20 pixel line is to be half a metre high, so one text pixel measures 0.025 m.
  t.size = 0.5f;  // metres a line
  t.anchor = TextAnchor::MiddleCenter;
  w.frame();
  const auto& texts = w->system<UiSystem>().worldTexts();
  ASSERT_EQ(texts.size(), 1u);
  const UiDrawItem& d = texts[0];
  EXPECT_TRUE(d.worldSpace);
  // The rectangle stays in text pixels, 4 * 10 wide and 20 high, centred on the object's origin;
  // only the matrix brings in metres and position.
  EXPECT_EQ(d.rect, UiRect(-20, -10, 40, 20));
  // The block's corners land half a line above and below the object; four
  // characters of half a line's width make it 1 m wide.
  const Vec4 topLeft = d.worldMatrix * Vec4(d.rect.x, d.rect.y, 0, 1);
  const Vec4 bottomRight = d.worldMatrix * Vec4(d.rect.xMax(), d.rect.yMax(), 0, 1);
  // -20 pixels * 0.025 is half a metre to the left of x = 2. The top edge at -10 pixels comes out
  // above the object, since world y points up.
  EXPECT_NEAR(topLeft.x, 1.5f, 1e-4f);
  EXPECT_NEAR(topLeft.y, 1.25f, 1e-4f);
  EXPECT_NEAR(bottomRight.x, 2.5f, 1e-4f);
  EXPECT_NEAR(bottomRight.y, 0.75f, 1e-4f);
}

}  // namespace
}  // namespace ah::test
