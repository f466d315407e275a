#include <gtest/gtest.h>

#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UiLookup.h"

namespace ah::test {
namespace {

// The level strip shows through its viewport only: thumbnails beside it neither draw across
// the screen nor take presses there.
TEST(LevelStrip, ThumbnailsOutsideTheViewportAreHiddenAndDeaf) {
  for (const char* scene : {"Levels", "Level2", "Level3", "Level4"}) {
    ScopedPrefs store;
    TestWorld w;
    Screen::setSize(1280, 720);
    w->system<UiSystem>().setScreenSize(1280, 720);
    ASSERT_TRUE(w->loadSceneNow(scene)) << w.lastError();
    w.runFor(2.0);
    const auto viewport = uiRect(w.world(), "Viewport");
    ASSERT_TRUE(viewport) << scene;
    int outside = 0;
    auto onStrip = [](const GameObject& o) {
      for (const Transform* t = &o.transform(); t; t = t->parent()) {
        if (t->gameObject().name() == "Strip") return true;
      }
      return false;
    };
    for (const auto& item : w->system<UiSystem>().drawList()) {
      const UiRect& r = item.rect;
      const bool beside = r.xMax() <= viewport->x || r.x >= viewport->xMax();
      if (!beside || !item.source || !onStrip(item.source->gameObject())) continue;
      ++outside;
      EXPECT_TRUE(item.clipped) << scene << ": an item beside the viewport draws unclipped";
      // A press on it lands on whatever is under it, never on the hidden thumbnail.
      {
        GameObject* hit = w->system<UiSystem>().raycast(r.center());
        for (GameObject* o = hit; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
          EXPECT_NE(o->name().rfind("Thumb", 0), 0u) << scene << ": a hidden thumbnail took a press at "
                                                     << r.center().x << "," << r.center().y;
        }
      }
    }
    EXPECT_GT(outside, 0) << scene << ": the strip is wider than its viewport";
  }
}

}  // namespace
}  // namespace ah::test
