#include <gtest/gtest.h>

#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// The advert banner is a 320 x 50 strip across the top middle of the screen, drawn over
// everything: no caption of the menus may sit under it.
TEST(BannerClearance, NoMenuCaptionSitsUnderTheBanner) {
  for (const char* scene : {"Main", "Menu", "Levels", "Level2", "Level3", "Level4"}) {
    for (const Vec2 screen : {Vec2(1280, 720), Vec2(800, 600)}) {
      ScopedPrefs store;
      TestWorld w;
      Screen::setSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
      w->system<UiSystem>().setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
      ASSERT_TRUE(w->loadSceneNow(scene)) << w.lastError();
      w.frames(2);
      const UiRect banner{(screen.x - 320) / 2, 0, 320, 50};
      for (const UiDrawItem& item : w->system<UiSystem>().drawList()) {
        if (item.kind != UiDrawItem::Kind::Text) continue;
        for (const UiTextLine& line : item.text.lines) {
          const UiRect ink{line.position.x, line.position.y, line.width, item.text.lineHeight};
          const bool under = ink.x < banner.xMax() && banner.x < ink.xMax() && ink.y < banner.yMax();
          EXPECT_FALSE(under) << scene << " at " << screen.x << "x" << screen.y << ": \"" << line.text()
                              << "\" at y " << ink.y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ah::test
