#include <gtest/gtest.h>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// The settings screen reached from the pause menu of a level, by the keyboard and mouse the
// player uses, and back to the pause page with the game still held.
TEST(PauseSettings, ThePauseMenuOpensTheSettingsAndBackReturnsToItStillPaused) {
  for (const char* scene : {"mansion", "factory"}) {
    SCOPED_TRACE(scene);
    ScopedPrefs store{PreferenceStore::inMemory()};
    prefs().setInt("textinit", 1);  // a later level of the run: no start panels
    TestWorld w;
    w->system<UiSystem>().setScreenSize(1280, 720);
    InputSystem& in = w->system<InputSystem>();
    in.setScreenSize({1280, 720});
    ASSERT_TRUE(w->loadSceneNow(scene)) << w.lastError();
    w.frames(2);
    auto click = [&](const char* path) {
      GameObject* o = w->findPath(path);
      ASSERT_NE(o, nullptr) << path;
      ASSERT_TRUE(o->activeInHierarchy()) << path;
      in.push(InputEvent::mouseMove(o->getComponent<RectTransform>()->rect().center(), Vec2(0.0f)));
      in.push(InputEvent::mouseDown(0));
      w.frame();
      in.push(InputEvent::mouseUp(0));
      w.frame();
    };
    GameObject* pausePage = w->findPath("PlayerInterface/MenuPause/Canvas/Main");
    GameObject* settings = w->findPath("Settings/Panel");
    ASSERT_TRUE(pausePage && settings);

    in.push(InputEvent::keyDown(Key::Escape));
    w.frame();
    in.push(InputEvent::keyUp(Key::Escape));
    w.frame();
    ASSERT_TRUE(pausePage->activeInHierarchy()) << "escape pauses";
    EXPECT_EQ(Time::timeScale(), 0.0f);

    click("PlayerInterface/MenuPause/Canvas/Main/Settings");
    EXPECT_TRUE(settings->activeInHierarchy());
    EXPECT_FALSE(pausePage->activeInHierarchy()) << "the pause page waits under it";
    w.frames(10);
    EXPECT_EQ(Time::timeScale(), 0.0f);

    click("Settings/Panel/Frame/Back");
    EXPECT_FALSE(settings->activeInHierarchy());
    EXPECT_TRUE(pausePage->activeInHierarchy());
    w.frames(10);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "still paused until Continue";
    Time::setTimeScale(1.0f);
  }
}

}  // namespace
}  // namespace ah::test
