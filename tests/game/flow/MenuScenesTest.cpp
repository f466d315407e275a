/*
 * Plays the menu, level and map scenes through the pointer, the way a player reaches them, and
 * judges the outcome by preference keys, active objects and scene loads. The Screen helper stores
 * the progress keys, fixes the layout size, loads the scene and runs one frame, after which named
 * objects can be pressed at the centre of their rectangles. A press that starts a game leaves a
 * load pending, and the scene itself changes when a later frame runs. Other tests check the button
 * bindings, the spacing of the main menu and the whole way from Play into the level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/Music.h"
#include "game/flow/LevelSlider.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalBannerInterstitialSdk.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

const char* const kScenes[] = {"Main",   "Menu",    "Levels", "Level2", "Level3",
                               "Level4", "parking", "club",   "factory"};

// A real scene from the build's content, laid out on a 1280x720 screen.
struct Screen {
  // Inside this namespace the struct hides the engine's own Screen, so that one has to be written
  // ::ah::Screen.
  ScopedPrefs store;
  TestWorld w;
  std::unique_ptr<StubContent> content;
  UiSystem* ui = nullptr;
  bool loaded = false;
  // The order counts: keys and layout size are in place before the load, so the scene starts with
  // the right progress and is first laid out at 1280x720. A failed load does not stop here; it is
  // kept in "loaded" for the test to check.
  explicit Screen(const char* name, int unlocked = 0, int map = 0,
                  std::initializer_list<const char*> stubs = {}) {
    // Stubs are created only when names are given and stand in for those destinations.
    if (stubs.size()) content = std::make_unique<StubContent>(stubs);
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
    // A missing object has already been recorded as a failure, and the default rectangle lets the
    // test go on without following a null pointer.
    return o ? o->getComponent<RectTransform>()->rect() : UiRect{};
  }
  // The press goes to a point, not to the object, so whatever lies on top there receives it. The
  // locked-level test relies on this: a cover over the button takes the press.
  void click(const char* name) {
    const Vec2 at = rectOf(name).center();
    ui->pointer(UiPointerEvent::down(at));
    ui->pointer(UiPointerEvent::up(at));
  }
  // Pages the level strip until `name` shows in its viewport (only what shows takes presses).
  void show(const char* name) {
    // Twelve pages at most, so a name that never shows ends in the failure below and not in an
    // endless loop. The rectangles are read afresh each time because paging moves them.
    for (int page = 0; page < 12 && !rectOf("Viewport").contains(rectOf(name).center()); ++page) {
      // A centre left of the viewport's left edge means going back; anything else out of view is
      // taken to lie ahead. The second that follows lets the strip finish sliding before it is
      // measured again.
      click(rectOf(name).center().x < rectOf("Viewport").x ? "Previous" : "Next");
      w.runFor(1.0);
    }
    EXPECT_TRUE(rectOf("Viewport").contains(rectOf(name).center())) << name << " never came into view";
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

// Buttons hold their operations as names, so a wrong name would otherwise come to light only when
// someone presses the button.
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
          // A binding that names a component must find the method on that type; one with an empty
          // component name may find it on any component of the target.
          if (!op.component.empty() && c->typeName() != op.component) continue;
          found = found || c->typeInfo().methods.count(op.method) > 0;
        }
        EXPECT_TRUE(found) << where;
      }
    }
  }
}

// The level pressed need not be the highest open one: on Level4 22 levels are open and 21 is
// pressed.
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
    // The locked level is pressed first, while no load is pending and Level still reads 0. After
    // the open level has been pressed, neither check could show that the cover held.
    s.show(c.locked);
    s.click(c.locked);
    EXPECT_FALSE(s.w->sceneLoadPending()) << c.scene << ": " << c.locked << " is covered";
    EXPECT_EQ(prefs().getInt("Level"), 0) << c.scene;
    s.show(c.open);
    s.click(c.open);
    EXPECT_EQ(prefs().getInt("Level"), c.openLevel) << c.scene;
    EXPECT_TRUE(s.w->sceneLoadPending()) << c.scene;
  }
}

// One arrow press moves the strip by one picture: 05, then Next to 06, then Previous twice to 04.
// A thumb counts as shown when its left edge meets that of the viewport.
TEST(MenuScenes, TheStripOpensOnTheHighestOpenLevelAndTheArrowsPageIt) {
  Screen s("Level3", 25, 2);
  const UiRect viewport = s.rectOf("Viewport");
  EXPECT_FLOAT_EQ(s.rectOf("Thumb05").x, viewport.x) << "level 25 is in view";
  s.click("Next");
  s.w.runFor(2);
  EXPECT_FLOAT_EQ(s.rectOf("Thumb06").x, viewport.x);
  s.click("Previous");
  // The second press comes before the strip has moved, and both must count.
  s.click("Previous");
  s.w.runFor(2);
  EXPECT_FLOAT_EQ(s.rectOf("Thumb04").x, viewport.x);
  // A drag across the picture pages the strip too.
  const Vec2 from = viewport.center();
  s.ui->pointer(UiPointerEvent::down(from));
  // Dragging 200 pixels to the left goes forward by one picture, from 04 to 05, as Next would.
  s.ui->pointer(UiPointerEvent::move(from - Vec2(200, 0)));
  s.ui->pointer(UiPointerEvent::up(from - Vec2(200, 0)));
  s.w.runFor(2);
  EXPECT_FLOAT_EQ(s.rectOf("Thumb05").x, viewport.x);
}

TEST(MenuScenes, MapMenuLocksTheNonStopRunUntilThirtyLevelsAreOpen) {
  // The two values on either side of the limit: at 29 the press must leave NonStopMode at 0, at 30
  // it must set it to 1.
  for (int unlocked : {29, 30}) {
    Screen s("Menu", unlocked);
    s.w.frame();
    s.click("NonStop");
    EXPECT_EQ(prefs().getInt("NonStopMode"), unlocked >= 30 ? 1 : 0) << unlocked;
  }
  Screen s("Menu");
  EXPECT_TRUE(s.w->find("EasyOff")->activeSelf());
  s.click("Easy");
  // The key changes with the press, but the on and off pictures are checked after a frame has
  // passed.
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
  // Set to 1 first, so that the 0 read afterwards can only come from pressing Play.
  prefs().setInt("ExitMenu", 1);
  s.click("Play");
  EXPECT_EQ(prefs().getInt("ExitMenu"), 0);
  EXPECT_TRUE(s.w->sceneLoadPending());
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x 70
// and one starting at x 70 fail the test 70 < 70.
bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// Every button and text of the main menu, canvas or immediate-mode, stays on the screen, clear
// of the others and of the banner's strip, at the reference size and on a narrower 4:3 screen
// where the canvas scaler gives less width to share.
TEST(MenuScenes, MainMenuKeepsItsButtonsAndTextsApart) {
  struct Item {
    std::string name;
    UiRect rect;
    const Transform* transform = nullptr;  // none for immediate-mode items
  };
  const int sizes[][2] = {{1280, 720}, {800, 600}};
  for (const auto& size : sizes) {
    const std::string where = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    Screen s("Main");
    ::ah::Screen::setSize(size[0], size[1]);
    s.ui->setScreenSize(size[0], size[1]);
    // Long enough for the banner to come up.
    s.w.runFor(1.5);
    std::optional<UiRect> banner;
    std::vector<Item> items;
    // The banner is drawn as a box labelled "Advert"; it is kept apart because everything else is
    // measured against it. The remaining immediate-mode items join the list to be checked.
    for (const GuiDrawItem& g : s.ui->guiDrawList()) {
      if (g.kind == GuiDrawItem::Kind::Box && g.text == "Advert") {
        banner = g.rect;
      } else {
        items.push_back({"GUI \"" + g.text + "\"", g.rect});
      }
    }
    ASSERT_TRUE(banner) << where << ": the banner is not up";
    auto addCanvasItem = [&](const Component& c) {
      items.push_back({c.gameObject().path(), c.gameObject().getComponent<RectTransform>()->rect(),
                       &c.gameObject().transform()});
    };
    for (Button* b : s.w->findComponents<Button>()) addCanvasItem(*b);
    for (Text* t : s.w->findComponents<Text>()) addCanvasItem(*t);
    // Guards against an empty success: without the hub on the menu the spacing checks would pass
    // with fewer items to compare.
    EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                            [](const Item& i) { return i.name == "Canvas/DemoHub/Scene5"; }))
        << where << ": the demo hub is not on the menu";

    const UiRect screen(0, 0, static_cast<float>(size[0]), static_cast<float>(size[1]));
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& a = items[i];
      EXPECT_TRUE(a.rect.x >= screen.x && a.rect.y >= screen.y && a.rect.xMax() <= screen.xMax() &&
                  a.rect.yMax() <= screen.yMax())
          << where << ": " << a.name << " leaves the screen";
      EXPECT_FALSE(overlaps(a.rect, *banner)) << where << ": " << a.name << " is under the banner";
      // Starting at i + 1 compares each pair once and no item with itself.
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Item& b = items[j];
        // A button's own label sits inside it.
        if (a.transform && b.transform &&
            (a.transform->isChildOf(*b.transform) || b.transform->isChildOf(*a.transform))) {
          // Skipped only when one canvas item sits inside the other. Immediate-mode items have no
          // transform, so they are compared with everything.
          continue;
        }
        EXPECT_FALSE(overlaps(a.rect, b.rect)) << where << ": " << a.name << " overlaps " << b.name;
      }
    }
  }
}

// The way into the school: play on the main menu, the loading screen, the level after 6 s,
// with the banner and the menu music going at 5 s.
TEST(MenuScenes, PlayLeadsThroughTheLoadingScreenIntoTheSchool) {
  // Only the mansion is a stub; the main menu and the loading screen are the real scenes, so their
  // own timing and wiring are under test.
  Screen s("Main", 0, 0, {"mansion"});
  s.w.runFor(1.5);
  auto* banners = AdServices::of(s.w.world()).localBannerInterstitial();
  ASSERT_EQ(banners->bannersVisible(), 1);
  auto* menuMusic = s.w->find("music")->getComponent<AudioSource>();
  // Muted is not stopped: the source keeps running silently, which is why it can be heard again on
  // the loading screen without being restarted by the test.
  EXPECT_TRUE(menuMusic->mute()) << "the music button's own track plays in the main menu";

  s.click("Play");
  s.w.frame();
  ASSERT_EQ(s.w->activeScene().name, "loadingscreen");
  EXPECT_TRUE(Music::instance() && Music::instance()->play);
  EXPECT_FALSE(menuMusic->mute()) << "the menu music is heard again on the loading screen";
  EXPECT_TRUE(menuMusic->isPlaying());
  const double opened = s.w->time().time;
  std::optional<double> quiet;
  // Ends when the scene changes or after seven seconds, so the time read below is that of the
  // frame in which the loading screen was left.
  while (s.w->activeScene().name == "loadingscreen" && s.w->time().time - opened < 7) {
    s.w.frame();
    if (!quiet && !menuMusic->isPlaying()) {
      quiet = s.w->time().time - opened;
      EXPECT_EQ(banners->bannersVisible(), 0);
    }
  }
  ASSERT_TRUE(quiet);
  EXPECT_NEAR(*quiet, 5.0, s.w.frameTime() + 1e-6);
  EXPECT_NEAR(s.w->time().time - opened, 6.0, s.w.frameTime() + 1e-6);
  EXPECT_EQ(s.w->activeScene().name, "mansion");
  bool stopped = false;
  // The source going quiet does not say how it ended, so the journal is searched for a Stop entry
  // whose clip name contains "music_0".
  for (const AudioJournalEntry& e : s.w->system<AudioSystem>().journal()) {
    stopped =
        stopped || (e.event == AudioEvent::Stop && e.clip.find("music_0") != std::string::npos);
  }
  EXPECT_TRUE(stopped) << "the journal records the menu music stopping";
  EXPECT_EQ(problemsLogged(), "");
}

}  // namespace
}  // namespace ah::test
