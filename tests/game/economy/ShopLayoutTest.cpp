#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// The screen's size is the process's; put it back for the tests that follow.
struct ScreenSizeKept {
  int w = Screen::width(), h = Screen::height();
  ~ScreenSizeKept() { Screen::setSize(w, h); }
};

struct ScreenRect {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void add(Vec3 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

// Where a preview's meshes show on the screen.
ScreenRect shown(const Camera& cam, GameObject& preview) {
  ScreenRect r;
  for (MeshRenderer* m : preview.getComponentsInChildren<MeshRenderer>()) {
    const BoundingBox b = m->bounds();
    for (int i = 0; i < 8; ++i)
      r.add(cam.worldToScreenPoint({i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z}));
  }
  return r;
}

// Both shop pages on wide, squarer and tall screens: each weapon's preview stands inside its
// column of buttons, above them, at a size that reads, and its name and the buttons stay on
// the screen.
TEST(ShopLayout, EachPreviewSitsInItsColumnAndReadsOnWideSquareAndTallScreens) {
  const struct {
    const char* scene;
    std::vector<std::string> weapons;
  } pages[] = {{"Weapons", {"M1911", "Shotgun", "MP5", "AK47", "M4", "Sniper"}},
               {"Weapons2", {"Knife", "Bow", "Katana", "Grenade", "Shield"}}};
  const struct {
    int w, h;
  } screens[] = {{1280, 720}, {1024, 768}, {720, 1280}};
  ScreenSizeKept kept;
  for (const auto& page : pages) {
    for (const auto& sc : screens) {
      ScopedPrefs store;
      TestWorld w;
      ASSERT_TRUE(w->loadBuildSettings());
      Screen::setSize(sc.w, sc.h);
      w->system<UiSystem>().setScreenSize(sc.w, sc.h);
      ASSERT_TRUE(w->loadSceneNow(page.scene)) << w.lastError();
      w.frames(3);
      const std::string where = std::string(page.scene) + " at " + std::to_string(sc.w) + "x" + std::to_string(sc.h);
      Camera* cam = Camera::main();
      ASSERT_NE(cam, nullptr);
      for (const std::string& weapon : page.weapons) {
        const UiRect button = w->findPath("Canvas/" + weapon)->getComponent<RectTransform>()->rect();
        EXPECT_GE(button.x, 0.0f) << weapon << ", " << where;
        EXPECT_LE(button.xMax(), static_cast<float>(sc.w)) << weapon << ", " << where;
        EXPECT_GE(button.width, sc.w / 8.0f) << weapon << "'s button is too small to read, " << where;
        const ScreenRect p = shown(*cam, *w->findPath("Rack/" + weapon));
        const float slack = button.width * 0.05f;
        EXPECT_GE(p.x0, button.x - slack) << weapon << " spills left of its column, " << where;
        EXPECT_LE(p.x1, button.xMax() + slack) << weapon << " spills right of its column, " << where;
        EXPECT_LE(p.y1, button.y) << weapon << " runs into its buttons, " << where;
        EXPECT_GE(p.y0, 0.0f) << weapon << ", " << where;
        // Long guns fill the column's width, a bow or a grenade its height.
        EXPECT_GE(std::max(p.x1 - p.x0, p.y1 - p.y0), button.width * 0.6f) << weapon << " is small in its column, " << where;
        const Vec3 name = cam->worldToScreenPoint(w->find(weapon + "Name")->transform().position());
        EXPECT_NEAR(name.x, button.x + button.width / 2, 2.0f) << weapon << "'s name, " << where;
        EXPECT_LT(name.y, p.y0) << weapon << "'s name is not above it, " << where;
      }
    }
  }
}

}  // namespace
}  // namespace ah::test
