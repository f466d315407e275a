/*
 * Checks the rectangles that UiSystem computes from anchors, pivots, offsets, parent rectangles
 * and the canvas scale. Each test builds a small hierarchy with makeCanvas and place, brings on a
 * layout through layout(), setScreenSize() or a frame, and then compares RectTransform::rect()
 * with pixels worked out by hand. Screen y grows downwards, so an anchor y of 1 means the bottom
 * edge. World-space canvases are checked through the draw list instead, where a matrix carries the
 * rectangle into the scene.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {
namespace {

// Uses EXPECT for each component, so one wrong rectangle reports all its bad numbers and the
// remaining cases still run.
void expectRect(const UiRect& got, const UiRect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST(UiLayout, AnchorsAndPivotPlaceElementsInTheirParent) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    UiRect want;  // inside a parent at (100, 50) sized 400 x 200
  };
  // The pivot lands on the anchor point plus the position, and the size hangs around it. For the
  // bottom-right case the anchor is (500, 250), the pivot goes to (490, 230), and taking off 30 x
  // 40 gives (460, 190). Between split anchors the size is a difference: -20 on a 400 wide parent
  // leaves 380.
  const Case cases[] = {
      {"stretch fills the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
      {"stretch shifted", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 7}, {0, 0}, {105, 57, 400, 200}},
      {"top-left corner, pivot top-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {110, 70, 30, 40}},
      {"bottom-right corner, pivot bottom-right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {30, 40}, {460, 190, 30, 40}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 20}, {270, 140, 60, 20}},
      {"centre moved, pivot at its right", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {10, -10}, {60, 20}, {250, 130, 60, 20}},
      {"horizontal stretch along the top", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 30}, {100, 50, 400, 30}},
      {"vertical stretch on the right", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {50, -40}, {450, 70, 50, 160}},
  };
  TestWorld w;
  makeCanvas(w);
  GameObject& parent = w.make("Parent", w->find("Canvas"));
  // With anchors and pivot all at the top-left, position and size are the parent's rectangle
  // itself.
  place(parent, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {400, 200});
  GameObject& child = w.make("Child", &parent);
  for (const Case& c : cases) {
    place(child, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
    // place() only writes the fields, so the layout has to run before rect() is read.
    w->system<UiSystem>().layout();
    expectRect(child.getComponent<RectTransform>()->rect(), c.want, c.name);
  }
}

TEST(UiLayout, ScaleWithScreenSizeFollowsTheReferenceResolution) {
  struct Case {
    int width, height;
    float match;
    float scale;
  };
  const Case cases[] = {
      {800, 600, 0, 1},       // the reference screen itself
      {1600, 1200, 0.5f, 2},  // twice as big both ways
      {1600, 600, 0, 2},      // width decides
      {1600, 600, 1, 1},      // height decides
      {1600, 300, 0.5f, 1},   // twice as wide and half as high cancel out in log space
  };
  for (const Case& c : cases) {
    TestWorld w;
    Canvas& canvas = makeCanvas(w);
    auto& scaler = canvas.gameObject().addComponent<CanvasScaler>();
    scaler.uiScaleMode = UiScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {800, 600};
    scaler.matchWidthOrHeight = c.match;
    // A 100 x 50 panel 20 units in from the bottom-right corner.
    GameObject& panel = w.make("Panel", &canvas.gameObject());
    place(panel, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50});
    // makeCanvas has already set 1280 x 720. This call replaces it once the scaler and panel are
    // in place, and the results are read without running a frame.
    w->system<UiSystem>().setScreenSize(c.width, c.height);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f) << what;
    const float s = c.scale;
    // The corner stays at the true screen edge while margins and sizes scale. At 1600 x 1200 the
    // scale is 2, so the panel is 200 x 100 at (1360, 1060).
    expectRect(panel.getComponent<RectTransform>()->rect(),
               {c.width - (20 + 100) * s, c.height - (20 + 50) * s, 100 * s, 50 * s}, what);
  }
}

TEST(UiLayout, ScreenSizeChangeRelaysOutAtOnceDownTheHierarchy) {
  TestWorld w;
  Canvas& canvas = makeCanvas(w);
  GameObject& bar = w.make("Bar", &canvas.gameObject());
  place(bar, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80});  // along the bottom
  GameObject& button = w.make("Button", &bar);
  place(button, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {60, 40});
  w.frame();
  // The bar covers y 640 to 720, so its middle is 680. The button's right edge is 10 in from 1280,
  // which puts its left at 1210 and its top at 660.
  expectRect(button.getComponent<RectTransform>()->rect(), {1280 - 70, 720 - 60, 60, 40}, "before");
  // No frame runs after this call: the new rectangles must be there as soon as it returns, for the
  // child as well as for the bar.
  w->system<UiSystem>().setScreenSize(1920, 1080);
  expectRect(bar.getComponent<RectTransform>()->rect(), {0, 1000, 1920, 80}, "bar after");
  expectRect(button.getComponent<RectTransform>()->rect(), {1920 - 70, 1080 - 60, 60, 40}, "button after");
}

TEST(UiLayout, ObjectsWithoutRectTransformFillTheirParentAndInactiveOnesAreSkipped) {
  TestWorld w;
  Canvas& canvas = makeCanvas(w);
  GameObject& group = w.make("Group", &canvas.gameObject());  // plain object
  GameObject& leaf = w.make("Leaf", &group);
  place(leaf, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  w->system<UiSystem>().layout();
  // The plain group passes on the full 1280 x 720, whose centre (640, 360) less half of 100 gives
  // (590, 310).
  expectRect(leaf.getComponent<RectTransform>()->rect(), {590, 310, 100, 100}, "through a plain object");

  group.setActive(false);
  // If the hidden leaf were laid out, this size would move it to (635, 355), so an unchanged
  // rectangle proves that it was skipped.
  leaf.getComponent<RectTransform>()->sizeDelta = {10, 10};
  w.frame();
  // Not laid out while hidden: it keeps its last rectangle.
  expectRect(leaf.getComponent<RectTransform>()->rect(), {590, 310, 100, 100}, "hidden");
}

TEST(UiLayout, SceneFilesDescribeCanvasesAndElements) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "HUD", "components": [
      {"type": "RectTransform"},
      {"type": "Canvas", "sortingOrder": 3},
      {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 360]}],
     "children": [
      {"name": "Bar", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
         "sizeDelta": [0, 20]},
        {"type": "Image", "color": [1, 0, 0, 1], "imageType": "Filled", "fillAmount": 0.5}]}]}]})"))
      << w.lastError();
  // Both axes are twice the 640 x 360 reference, so the scale is 2 whichever side the scaler
  // follows. The bar's height of 20 becomes 40.
  w->system<UiSystem>().setScreenSize(1280, 720);
  auto* bar = w->find("Bar")->getComponent<RectTransform>();
  expectRect(bar->rect(), {0, 0, 1280, 40}, "bar from the scene");
}

TEST(UiLayout, WorldSpaceCanvasesDrawInTheSceneAndTakeNoScreenPointers) {
  TestWorld w;
  GameObject& board = w.make("Board");
  board.transform().setPosition({0, 2, 5});
  // One canvas unit becomes a centimetre, so the 200 x 100 board is 2 m by 1 m in the scene.
  board.transform().setLocalScale({0.01f, 0.01f, 0.01f});
  auto& rt = board.addComponent<RectTransform>();
  rt.sizeDelta = {200, 100};
  Canvas& canvas = board.addComponent<Canvas>();
  canvas.renderMode = CanvasRenderMode::WorldSpace;
  GameObject& panel = w.make("Panel", &board);
  place(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  panel.addComponent<Image>();
  // The listener fails the test if it ever runs, which makes the two clicks at the end checks in
  // themselves.
  panel.addComponent<Button>().addListener([] { ADD_FAILURE() << "a screen pointer reached a world canvas"; });
  UiSystem& ui = w->system<UiSystem>();
  ui.setScreenSize(1280, 720);
  w.frame();
  ASSERT_EQ(ui.drawList().size(), 1u);
  const UiDrawItem& d = ui.drawList()[0];
  EXPECT_TRUE(d.worldSpace);
  expectRect(d.rect, {-100, -50, 200, 100}, "around the pivot");
  // The top-left corner: 1 m left of the object and half a metre above it.
  const Vec4 corner = d.worldMatrix * Vec4(d.rect.x, d.rect.y, 0, 1);
  // Canvas y runs down and world y runs up, so the matrix flips it: -100 * 0.01 gives x = -1, and
  // -50 becomes +0.5 above the object's 2.
  EXPECT_NEAR(corner.x, -1, 1e-4f);
  EXPECT_NEAR(corner.y, 2.5f, 1e-4f);
  EXPECT_NEAR(corner.z, 5, 1e-4f);
  // The second point, (0, 0), lies inside the panel's rectangle of -100 to 100 by -50 to 50, so
  // reading that rectangle as screen pixels would trigger the listener.
  click(ui, {640, 360});
  click(ui, {0, 0});
}

}  // namespace
}  // namespace ah::test
