#include <gtest/gtest.h>

#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/LevelSlider.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

const char* const kScenes[] = {"Main",   "Menu",    "Levels", "Level2", "Level3",
                               "Level4", "parking", "club",   "factory"};

// A real scene from the build's content, laid out on a 1280x720 screen.
struct Screen {
  ScopedPrefs store;
  TestWorld w;
  UiSystem* ui = nullptr;
  bool loaded = false;
  explicit Screen(const char* name, int unlocked = 0, int map = 0) {
    prefs().setInt("LevelUnlock", unlocked);
    prefs().setInt("Map", map);
    ui = &w->system<UiSystem>();
    ui->setScreenSize(1280, 720);
    loaded = w->loadSceneNow(name);
    w.frame();
  }
  UiRect rectOf(const char* name) {
    GameObject* o = w->find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->getComponent<RectTransform>()->rect() : UiRect{};
  }
  void click(const char* name) {
    const Vec2 at = rectOf(name).center();
    ui->pointer(UiPointerEvent::down(at));
    ui->pointer(UiPointerEvent::up(at));
  }
};

TEST(MenuScenes, EveryScreenLoadsAndRunsCleanly) {
  for (const char* name : kScenes) {
    Screen s(name);
    ASSERT_TRUE(s.loaded) << name << ": " << s.w.lastError();
    s.w.frames(30);
    EXPECT_EQ(problemsLogged(), "") << name;
  }
}

TEST(MenuScenes, EveryButtonIsBoundToAnOperationThatExists) {
  for (const char* name : kScenes) {
    Screen s(name);
    for (Button* b : s.w->findComponents<Button>(true)) {
      EXPECT_FALSE(b->onClick.empty()) << name << ": " << b->gameObject().path() << " does nothing";
      for (const UiOperation& op : b->onClick) {
        const std::string where =
            std::string(name) + ": " + b->gameObject().path() + " -> " + op.method;
        ASSERT_TRUE(op.target) << where << ": no target";
        bool found = false;
        for (const auto& c : op.target->components()) {
          if (!op.component.empty() && c->typeName() != op.component) continue;
          found = found || c->typeInfo().methods.count(op.method) > 0;
        }
        EXPECT_TRUE(found) << where;
      }
    }
  }
}

TEST(MenuScenes, LevelScreensPlayOpenLevelsAndBlockLockedOnes) {
  struct Case {
    const char* scene;
    int map, unlocked;
    const char* open;  // a level button the player can press
    int openLevel;
    const char* locked;  // one under its cover
  };
  const Case cases[] = {
      {"Levels", 0, 3, "Level02", 2, "Level04"},
      {"Level2", 1, 12, "Level12", 12, "Level13"},
      {"Level3", 2, 25, "Level25", 25, "Level26"},
      {"Level4", 2, 22, "Level21", 21, "Level30"},
  };
  for (const Case& c : cases) {
    Screen s(c.scene, c.unlocked, c.map);
    s.click(c.locked);
    EXPECT_FALSE(s.w->sceneLoadPending()) << c.scene << ": " << c.locked << " is covered";
    EXPECT_EQ(prefs().getInt("Level"), 0) << c.scene;
    s.click(c.open);
    EXPECT_EQ(prefs().getInt("Level"), c.openLevel) << c.scene;
    EXPECT_TRUE(s.w->sceneLoadPending()) << c.scene;
  }
}

TEST(MenuScenes, TheStripOpensOnTheHighestOpenLevelAndTheArrowsPageIt) {
  Screen s("Level3", 25, 2);
  const UiRect viewport = s.rectOf("Viewport");
  EXPECT_FLOAT_EQ(s.rectOf("Thumb05").x, viewport.x) << "level 25 is in view";
  s.click("Next");
  s.w.runFor(2);
  EXPECT_FLOAT_EQ(s.rectOf("Thumb06").x, viewport.x);
  s.click("Previous");
  s.click("Previous");
  s.w.runFor(2);
  EXPECT_FLOAT_EQ(s.rectOf("Thumb04").x, viewport.x);
  // A drag across the picture pages the strip too.
  const Vec2 from = viewport.center();
  s.ui->pointer(UiPointerEvent::down(from));
  s.ui->pointer(UiPointerEvent::move(from - Vec2(200, 0)));
  s.ui->pointer(UiPointerEvent::up(from - Vec2(200, 0)));
  s.w.runFor(2);
  EXPECT_FLOAT_EQ(s.rectOf("Thumb05").x, viewport.x);
}

TEST(MenuScenes, MapMenuLocksTheNonStopRunUntilThirtyLevelsAreOpen) {
  for (int unlocked : {29, 30}) {
    Screen s("Menu", unlocked);
    s.w.frame();
    s.click("NonStop");
    EXPECT_EQ(prefs().getInt("NonStopMode"), unlocked >= 30 ? 1 : 0) << unlocked;
  }
  Screen s("Menu");
  EXPECT_TRUE(s.w->find("EasyOff")->activeSelf());
  s.click("Easy");
  s.w.frame();
  EXPECT_EQ(prefs().getInt("Easy"), 1);
  EXPECT_TRUE(s.w->find("EasyOn")->activeSelf());
  EXPECT_FALSE(s.w->find("EasyOff")->activeSelf());
  s.click("House");
  EXPECT_EQ(prefs().getInt("FirstRun"), 1);
  EXPECT_TRUE(s.w->sceneLoadPending());
}

TEST(MenuScenes, MainMenuPlaysAndCyclesItsMusic) {
  Screen s("Main");
  s.click("MusicButton");
  EXPECT_EQ(prefs().getInt("MusicTrack"), 1);
  EXPECT_TRUE(s.w->find("Track1")->activeSelf());
  EXPECT_FALSE(s.w->find("Track0")->activeSelf());
  prefs().setInt("ExitMenu", 1);
  s.click("Play");
  EXPECT_EQ(prefs().getInt("ExitMenu"), 0);
  EXPECT_TRUE(s.w->sceneLoadPending());
}

}  // namespace
}  // namespace ah::test
