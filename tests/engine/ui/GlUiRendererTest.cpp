/*
 * Draws interface elements through the GL renderer and judges the resulting pixels against the
 * layout. A test adds components to the world or loads a scene from text, calls frame() to get a
 * picture, then compares chosen pixels or whole-picture counts with rectangles that the UI system
 * reported or that follow from the numbers in the test. The cameras clear to black, so lit pixels
 * come from what was drawn. After a text or a setting changes, another frame() is needed before
 * looking again.
 */
#include <gtest/gtest.h>

#include "engine/ui/gl/Font.h"
#include "engine/ui/Gui.h"
#include "engine/ui/OverlayImage.h"
#include "engine/ui/OverlayText.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "engine/ui/gl/GlTextRenderer.h"
#include "engine/ui/gl/GlUiRenderer.h"
#include "tests/engine/render/GlModelFixture.h"

namespace ah {
namespace {

// One immediate-mode button at a fixed pixel rectangle.
class GlUiTestButton : public Behaviour {
  AH_COMPONENT(GlUiTestButton, Behaviour)
 public:
  // With half-open edges this covers x 20 to 69 and y 30 to 49. It is public so that a test can
  // put the button elsewhere.
  UiRect rect{20, 30, 50, 20};
  void onGUI() override { Gui::button(rect, "OK"); }
};

// Two full-screen stand-ins stacked as adverts stack: a label and a box, then a box or a panel.
class GlUiTestStack : public Behaviour {
  AH_COMPONENT(GlUiTestStack, Behaviour)
 public:
  bool panelOnTop = false;
  void onGUI() override {
    const UiRect all{0, 0, 160, 120};
    Gui::setColor(Color(1, 1, 1));
    // Calls paint in order, and a tint stays in force until the next setColor: the lower box and
    // the label are drawn under white, the top layer under dark grey.
    Gui::box(all);
    Gui::label({40, 50, 80, 20}, "UNDER");
    Gui::setColor(Color(0.2f, 0.2f, 0.2f));
    if (panelOnTop) {
      Gui::panel(all);
    } else {
      Gui::box(all);
    }
  }
};

using test::brightness;

class GlUiRendererTest : public test::GlModelTest {
 protected:
  bool withUi() const override { return true; }
  void SetUp() override {
    GlModelTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the camera would be made in a world that may not exist.
    if (HasFatalFailure()) return;
    makeCamera("Main Camera", Color::black());
  }
  UiSystem& ui() { return (*world)->system<UiSystem>(); }

  struct Coverage {
    int inside = 0, outside = 0;
  };
  // Lit pixels inside `r` (grown by `margin`) and outside it.
  static Coverage coverage(const PixelImage& shot, const UiRect& r, float margin) {
    Coverage c;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        // Dim pixels, such as the background and the faint rims of smoothed glyphs, land in
        // neither count.
        if (brightness(shot.at(x, y)) < 90) continue;
        // Left and top edges are included, right and bottom excluded. For {20, 30, 50, 20} and
        // margin 0 that takes x 20 to 69 and y 30 to 49; margin 2 widens x to 18 to 71.
        const bool in = x >= r.x - margin && x < r.xMax() + margin && y >= r.y - margin && y < r.yMax() + margin;
        (in ? c.inside : c.outside)++;
      }
    }
    return c;
  }
};

TEST_F(GlUiRendererTest, TextInEveryScriptDrawsWhereTheLayoutPutsIt) {
  ASSERT_TRUE((*world)->system<GlUiRenderer>().font()) << "the setup script installs the fonts";
  GameObject& o = world->make("label");
  OverlayText& t = o.addComponent<OverlayText>();
  t.fontSize = 20;
  t.pixelOffset = {10, 30};
  for (const char* text : {"Hello", "Привет", "你好世界", "Ab Жж 中文"}) {
    t.text = text;
    const PixelImage shot = frame();
    ASSERT_EQ(ui().drawList().size(), 1u);
    const UiRect r = ui().drawList()[0].rect;
    const Coverage c = coverage(shot, r, 2);
    // Both counts matter: a picture with no text at all would pass the outside check on its own.
    EXPECT_GT(c.inside, 20) << text;
    EXPECT_EQ(c.outside, 0) << text << ": glyph pixels outside the laid-out rectangle " << r.x << "," << r.y << " "
                            << r.width << "x" << r.height;
  }
}

TEST_F(GlUiRendererTest, MissingGlyphsDrawVisibleBoxesNotTheRealCharacters) {
  GameObject& o = world->make("label");
  OverlayText& t = o.addComponent<OverlayText>();
  t.fontSize = 20;
  t.pixelOffset = {10, 30};
  t.text = "你好";
  const PixelImage real = frame();
  // Private-use code points: no font has them.
  t.text = "\xEE\x80\x80\xEE\x80\x81";
  const PixelImage boxes = frame();
  // Read after the second frame, so this is the rectangle laid out for the missing glyphs, not for
  // the first text.
  const UiRect r = ui().drawList()[0].rect;
  EXPECT_GT(coverage(boxes, r, 2).inside, 20) << "each missing glyph still shows";
  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) differing += test::colourDistance(real.at(x, y), boxes.at(x, y)) > 60;
  }
  EXPECT_GT(differing, 20) << "boxes look unlike the real characters";
}

TEST_F(GlUiRendererTest, AnImmediateModeButtonCoversExactlyItsPixelRectangle) {
  world->make("gui").addComponent<GlUiTestButton>();
  const PixelImage shot = frame();
  ASSERT_EQ(ui().guiDrawList().size(), 1u);
  // Corners inside are lit, the pixels just past each edge are the black background.
  for (auto [x, y] : {std::pair{20, 30}, {69, 30}, {20, 49}, {69, 49}, {45, 40}}) {
    EXPECT_GT(brightness(shot.at(x, y)), 30) << x << "," << y;
  }
  // The rectangle ends at 20 + 50 = 70 and 30 + 20 = 50, so x 70 and y 50 are the first pixels
  // outside, as 19 and 29 are the last before it. Exactly 0 also rules out an edge blended into
  // its neighbours.
  for (auto [x, y] : {std::pair{19, 40}, {70, 40}, {45, 29}, {45, 50}}) {
    EXPECT_EQ(brightness(shot.at(x, y)), 0) << x << "," << y;
  }
  const Coverage c = coverage(shot, {20, 30, 50, 20}, 0);
  EXPECT_EQ(c.outside, 0);
  EXPECT_GT(c.inside, 5) << "the label's glyphs are lighter than the face";
}

TEST_F(GlUiRendererTest, APanelHidesWhatIsUnderItWhereABoxLetsItShow) {
  auto& stack = world->make("gui").addComponent<GlUiTestStack>();
  const PixelImage boxed = frame();
  stack.panelOnTop = true;
  const PixelImage paneled = frame();
  int throughBox = 0, throughPanel = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      throughBox += brightness(boxed.at(x, y)) > 80;
      // The bottom-left corner serves as the reference instead of a fixed colour, so the test does
      // not depend on how a panel is shaded. A pixel more than 8 away from it means something
      // showed through.
      throughPanel += test::colourDistance(paneled.at(x, y), paneled.at(0, kH - 1)) > 8;
    }
  }
  EXPECT_GT(throughBox, 20) << "the label and the box under a box still show";
  EXPECT_EQ(throughPanel, 0) << "a panel is one flat colour over everything under it";
}

TEST_F(GlUiRendererTest, OverlayImagesAndThreeDimensionalTextDrawOverTheScene) {
  GameObject& img = world->make("panel");
  // The position is a fraction of the screen and pixelInset an offset in pixels from that point,
  // so -10 with a size of 20 centres the square on the middle of the screen.
  img.transform().setPosition({0.5f, 0.5f, 0});
  OverlayImage& panel = img.addComponent<OverlayImage>();
  panel.color = Color(1, 0, 0);
  panel.pixelInset = {-10, -10, 20, 20};
  GameObject& sign = world->make("sign");
  sign.transform().setPosition({0, -1.0f, 0});
  Text3D& t = sign.addComponent<Text3D>();
  t.text = "EXIT";
  t.size = 0.6f;
  t.color = Color(0, 1, 0);
  const PixelImage shot = frame();
  EXPECT_LE(test::colourDistance(shot.at(kW / 2, kH / 2), {255, 0, 0, 255}), 3);
  // The sign sits below the centre: green glyph pixels in the lower half only. Multisampling
  // blends the thin strokes with the black behind, so half-bright green counts.
  int greenBelow = 0, greenAbove = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const glm::u8vec4 p = shot.at(x, y);
      // x and y are the red and green channels, so the low red limit keeps the red square out. The
      // dividing row is four below the centre: a sign that reached that high would be counted as
      // above.
      if (p.y > 60 && p.x < 60) (y > kH / 2 + 4 ? greenBelow : greenAbove)++;
    }
  }
  EXPECT_GT(greenBelow, 20);
  EXPECT_EQ(greenAbove, 0);
}

TEST_F(GlUiRendererTest, AHalfFilledImageCoversHalfItsRectangle) {
  // From a scene file, as content would.
  ASSERT_TRUE(world->loadSceneText(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [20, 40], "sizeDelta": [80, 20]},
        {"type": "Image", "color": [1, 0, 0, 1], "imageType": "Filled", "fillMethod": "Horizontal",
         "fillAmount": 0.5}]}]},
    {"name": "Main Camera", "components": [{"type": "Camera", "clearFlags": "SolidColor",
                                            "backgroundColor": [0, 0, 0, 1]}]}]})"))
      << world->lastError();
  (*world)->system<UiSystem>().setScreenSize(kW, kH);
  const PixelImage shot = frame();
  auto red = [&](int x, int y) { return test::colourDistance(shot.at(x, y), {255, 0, 0, 255}) <= 3; };
  // The bar starts at (20, 40) and is 80 x 20, so it spans x 20 to 100 and y 40 to 60. A
  // horizontal fill of 0.5 paints 80 * 0.5 = 40 pixels, up to x 60. The samples keep two pixels
  // away from the edges they test, out of reach of blending.
  EXPECT_TRUE(red(22, 50));
  EXPECT_TRUE(red(58, 50));
  EXPECT_FALSE(red(62, 50)) << "the unfilled half stays dark";
  EXPECT_FALSE(red(98, 50));
  EXPECT_FALSE(red(30, 38));
}

// The board is sized in canvas units and shrunk by its scale: 200 * 0.01 = 2 m and 100 * 0.01 = 1
// m. The box stands at z -1, between the board at z 0 and the camera at z -5, so depth decides
// what covers what.
TEST_F(GlUiRendererTest, AWorldSpaceCanvasIsAPanelInTheSceneBehindNearerObjects) {
  // A 2 m x 1 m blue board 5 m ahead; a red box in front of its left half.
  ASSERT_TRUE(world->loadSceneText(R"({"objects": [
    {"name": "Board", "position": [0, 0, 0], "scale": [0.01, 0.01, 0.01],
     "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
     "children": [{"name": "Panel", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [0, 0, 1, 1]}]}]},
    {"name": "Box", "position": [-0.6, 0, -1], "scale": [0.4, 0.4, 0.4],
     "components": [{"type": "MeshRenderer", "mesh": "primitive:box"}]},
    {"name": "Main Camera", "position": [0, 0, -5], "components": [{"type": "Camera", "clearFlags": "SolidColor",
                                                                  "backgroundColor": [0, 0, 0, 1]}]}]})"))
      << world->lastError();
  (*world)->system<UiSystem>().setScreenSize(kW, kH);
  const PixelImage shot = frame();
  EXPECT_LE(test::colourDistance(shot.at(kW / 2 + 10, kH / 2), {0, 0, 255, 255}), 3) << "the board";
  EXPECT_LE(test::colourDistance(shot.at(4, 4), {0, 0, 0, 255}), 3) << "around it the background";
  const glm::u8vec4 box = shot.at(kW / 2 - 10, kH / 2);
  // z is the blue channel, which the bare board would bring near 255. The brightness check then
  // rules out the other wrong answer, the black background.
  EXPECT_LT(box.z, 200) << "the nearer box hides the board";
  EXPECT_GT(brightness(box), 30);
}

}  // namespace
}  // namespace ah

namespace ah {
namespace {
// A window onto a wider strip: the strip's picture and its buttons count only inside the
// window. Without the mask the strip drew (and took presses) across the whole screen.
TEST_F(GlUiRendererTest, AMaskClipsWhatItsChildrenDrawAndWhereTheyTakeThePointer) {
  // Child positions are relative to the parent's corner: the strip's left edge is 30 - 20 = 10 and
  // its top 20 + 10 = 30.
  ASSERT_TRUE(world->loadSceneText(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Window", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [30, 20], "sizeDelta": [40, 40]},
        {"type": "RectMask"}], "children": [
        {"name": "Strip", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [-20, 10], "sizeDelta": [120, 20]},
          {"type": "Image", "color": [1, 0, 0, 1]}]}]}]},
    {"name": "Main Camera", "components": [{"type": "Camera", "clearFlags": "SolidColor",
                                            "backgroundColor": [0, 0, 0, 1]}]}]})"))
      << world->lastError();
  (*world)->system<UiSystem>().setScreenSize(kW, kH);
  const PixelImage shot = frame();
  auto red = [&](int x, int y) { return test::colourDistance(shot.at(x, y), {255, 0, 0, 255}) <= 3; };
  // The strip spans x 10..130, y 30..50; the window x 30..70, y 20..60.
  EXPECT_TRUE(red(31, 40));
  EXPECT_TRUE(red(68, 40));
  // x 20 and x 90 both lie within the strip's 10 to 130, so it is the mask that has to keep them
  // dark.
  EXPECT_FALSE(red(20, 40)) << "left of the window";
  EXPECT_FALSE(red(90, 40)) << "right of the window";
  GameObject* strip = (*world)->find("Strip");
  // Picking must follow the same clip as drawing. Both points lie on the strip, but just x 50 lies
  // in the window; what the second raycast returns is left open as long as it is not the strip.
  EXPECT_EQ(ui().raycast({50, 40}), strip);
  EXPECT_NE(ui().raycast({100, 40}), strip) << "outside the window the strip takes no pointer";
}
// Screen text waits in one batch: unchanged text is neither laid out nor uploaded again and
// takes one draw a glyph page, a changed text shows at once, masked text stays in its mask,
// and a shape drawn after a text still covers it.
TEST_F(GlUiRendererTest, ScreenTextDrawsInOneBatchThatKeepsOrderMasksAndChanges) {
  ASSERT_TRUE(world->loadSceneText(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "One", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [4, 4], "sizeDelta": [60, 20]},
        {"type": "Text", "text": "one", "fontSize": 16}]},
      {"name": "Two", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [64, 4], "sizeDelta": [60, 20]},
        {"type": "Text", "text": "two", "fontSize": 16}]},
      {"name": "Window", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [4, 30], "sizeDelta": [30, 30]},
        {"type": "RectMask"}], "children": [
        {"name": "Long", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [0, 0], "sizeDelta": [120, 30]},
          {"type": "Text", "text": "WWWWWWWW", "fontSize": 20}]}]},
      {"name": "Hidden", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [4, 66], "sizeDelta": [60, 26]},
        {"type": "Text", "text": "HHHH", "fontSize": 20}]},
      {"name": "Cover", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [0, 64], "sizeDelta": [70, 30]},
        {"type": "Image", "color": [1, 0, 0, 1]}]}]},
    {"name": "Main Camera", "components": [{"type": "Camera", "clearFlags": "SolidColor",
                                            "backgroundColor": [0, 0, 0, 1]}]}]})"))
      << world->lastError();
  ui().setScreenSize(kW, kH);
  GlUiRenderer& r = (*world)->system<GlUiRenderer>();
  ASSERT_TRUE(r.font());
  const GlTextRenderer& text = *r.textRenderer();
  auto litPixels = [](const PixelImage& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += shot.at(x, y).y >= 90;  // white text, not the red image
    }
    return n;
  };
  PixelImage shot = frame();
  // Taken after the first frame, which had to lay out and upload the texts, these totals are the
  // baseline for the unchanged frames below.
  const int layouts = r.layoutsMade(), uploads = text.uploads();
  EXPECT_GT(litPixels(shot, 4, 4, 64, 24), 20) << "\"one\"";
  EXPECT_GT(litPixels(shot, 4, 30, 34, 60), 20) << "the masked text inside its mask";
  // The text's rectangle is 120 wide from x 4, so unclipped it could run on to x 124; the area
  // right of the mask's edge at 34 must stay dark.
  EXPECT_EQ(litPixels(shot, 34, 30, kW, 60), 0) << "the masked text outside its mask";
  // The image spans x 0 to 70 and y 64 to 94, enclosing the text's rectangle at x 4 to 64 and y 66
  // to 92. Text flushed after the image would leave white pixels here.
  EXPECT_EQ(litPixels(shot, 0, 64, 70, 94), 0) << "the image drawn after \"HHHH\" covers it";
  for (int i = 0; i < 3; ++i) {
    shot = frame();
    EXPECT_EQ(r.layoutsMade(), layouts) << "frame " << i;
    EXPECT_EQ(text.uploads(), uploads) << "frame " << i;
  }
  // The four texts (one font page) in one draw, made before the image that covers one of them.
  EXPECT_EQ(r.drawCalls(), 2);
  // Shows that the text was there before it is emptied, so that the zero count afterwards means
  // something.
  const int twoLit = litPixels(shot, 64, 4, 124, 24);
  EXPECT_GT(twoLit, 20);
  (*world)->find("Two")->getComponent<Text>()->text = "";
  shot = frame();
  EXPECT_EQ(litPixels(shot, 64, 4, 124, 24), 0) << "a changed text is drawn as it is now";
  EXPECT_GT(litPixels(shot, 4, 4, 64, 24), 20) << "\"one\" stays";
  EXPECT_GT(text.uploads(), uploads);
}

TEST_F(GlUiRendererTest, AScaledSceneLeavesTheInterfaceAtTheWindowsSize) {
  // Odd edges: a half-size interface stretched up could not land on them.
  world->make("gui").addComponent<GlUiTestButton>().rect = {21, 7, 29, 11};
  // A white square behind the interface, so a smoothed and stretched scene has edges to soften.
  makeShape("card", "primitive:quad", "Unlit", Color::white(), {0, 0, 0}, Vec3(0.5f));
  const struct {
    float renderScale;
    bool smoothing;
    glm::ivec2 scene;
  } cases[] = {{1.0f, false, {kW, kH}},
               {0.75f, false, {kW * 3 / 4, kH * 3 / 4}},
               {0.5f, false, {kW / 2, kH / 2}},
               {1.0f, true, {kW, kH}},
               {0.5f, true, {kW / 2, kH / 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.renderScale << (c.smoothing ? " smoothed" : ""));
    backend->setSmoothingInsteadOfMultisampling(c.smoothing);
    render().setRenderScale(c.renderScale);
    // This picture is thrown away, so the one judged comes after a whole frame under the new
    // settings.
    frame();
    const PixelImage shot = frame();
    EXPECT_EQ(backend->sceneSize(), c.scene);
    EXPECT_GT(brightness(shot.at(kW / 2, kH / 2)), 200) << "the scene is stretched over the window";
    ASSERT_EQ(shot.width, kW);
    // The button's edges stay on its own pixels: drawn after the scene, not stretched with it.
    for (auto [x, y] : {std::pair{21, 7}, {49, 7}, {21, 17}, {49, 17}}) {
      EXPECT_GT(brightness(shot.at(x, y)), 30) << x << "," << y;
    }
    // The button covers x 21 to 49 and y 7 to 17, since 21 + 29 = 50 and 7 + 11 = 18. These
    // samples are one step outside, where a stretched interface would smear some light.
    for (auto [x, y] : {std::pair{20, 12}, {50, 12}, {35, 6}, {35, 18}}) {
      EXPECT_EQ(brightness(shot.at(x, y)), 0) << x << "," << y;
    }
  }
  // The level's own scale still caps it, and automatic is full scale without frame times.
  backend->setSmoothingInsteadOfMultisampling(false);
  // Full scale is requested, yet the scene comes out at half the window's size, because level 0
  // brings a lower limit of its own.
  render().setQualityLevel(0, true);
  render().setRenderScale(1.0f);
  frame();
  EXPECT_EQ(backend->sceneSize(), glm::ivec2(kW / 2, kH / 2));
  render().setQualityLevel(2, true);
  // A scale of 0 asks for automatic, not for an empty picture.
  render().setRenderScale(0.0f);
  frame();
  EXPECT_EQ(backend->sceneSize(), glm::ivec2(kW, kH));
}

}  // namespace
}  // namespace ah
