#include <gtest/gtest.h>

#include <optional>

#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// Where the glyphs of `text` land this frame: the union of its laid-out lines.
std::optional<UiRect> inkOf(World& world, const Text* text) {
  std::optional<UiRect> ink;
  for (const UiDrawItem& item : world.system<UiSystem>().drawList()) {
    if (item.source != text || item.kind != UiDrawItem::Kind::Text) continue;
    for (const UiTextLine& line : item.text.lines) {
      const UiRect r{line.position.x, line.position.y, line.width, item.text.lineHeight};
      if (!ink) {
        ink = r;
      } else {
        const float x0 = std::min(ink->x, r.x), y0 = std::min(ink->y, r.y);
        ink = UiRect{x0, y0, std::max(ink->xMax(), r.xMax()) - x0, std::max(ink->yMax(), r.yMax()) - y0};
      }
    }
  }
  return ink;
}

// With the music off, the button shows both its caption and "off": side by side, never one
// over the other, at the sizes the menu is played at.
TEST(MusicButton, OffNeverDrawsOverTheCaption) {
  for (const Vec2 screen : {Vec2(1280, 720), Vec2(800, 600)}) {
    ScopedPrefs store;
    prefs().setInt("MusicTrack", 3);
    TestWorld w;
    Screen::setSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    w->system<UiSystem>().setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    ASSERT_TRUE(w->loadSceneNow("Main")) << w.lastError();
    w.frames(3);
    GameObject* caption = w->findPath("Canvas/MusicButton/Label");
    GameObject* off = w->findPath("Canvas/MusicButton/NoAudio/Label");
    ASSERT_TRUE(caption && off);
    ASSERT_TRUE(off->activeInHierarchy()) << "the silence track shows \"off\"";
    const auto a = inkOf(w.world(), caption->getComponent<Text>());
    const auto b = inkOf(w.world(), off->getComponent<Text>());
    ASSERT_TRUE(a && b);
    const bool overlap = a->x < b->xMax() && b->x < a->xMax() && a->y < b->yMax() && b->y < a->yMax();
    EXPECT_FALSE(overlap) << screen.x << "x" << screen.y << ": caption " << a->x << "," << a->y << " " << a->width
                          << "x" << a->height << ", off " << b->x << "," << b->y << " " << b->width << "x"
                          << b->height;
  }
}

}  // namespace
}  // namespace ah::test
