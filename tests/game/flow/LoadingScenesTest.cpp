/*
 * Drives the two timed scenes, "loadingscreen" and "Loading", through a test world and checks
 * where each one leads, how long it waits and what happens to the banner and the music meanwhile.
 * Preference keys are stored first, then the scene is loaded, then frames are stepped until the
 * active scene changes; the world's own clock measures the wait. The destinations are stub scenes,
 * so a case sees the choice of scene and not the content behind it. The last tests press the
 * development buttons and sample the random map draw.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/Music.h"
#include "game/flow/RandomMap.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalBannerInterstitialSdk.h"
#include "tests/game/StubContent.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UiLookup.h"

namespace ah {
namespace {

using test::StubContent;
using test::TestWorld;

// Stored keys for one case; nullopt leaves the key absent.
struct Keys {
  std::optional<int> exitMenu;
  std::optional<int> map;
  // An empty optional writes nothing, which keeps "key absent" apart from "key stored as 0". Call
  // it between building the world and loading the scene, as both table tests do.
  void store() const {
    if (exitMenu) prefs().setInt("ExitMenu", *exitMenu);
    if (map) prefs().setInt("Map", *map);
  }
};

// Members are built from the top down and destroyed from the bottom up, so the preference scope is
// in place before the world starts and is still there while the world shuts down.
struct LoadingWorld {
  ScopedPrefs store;
  TestWorld w;
  StubContent content{{"Main", "mansion", "Menu", "parking", "club", "factory"}};

  // Steps until the scene changes or `limit` seconds pass; the seconds it took, or nullopt.
  std::optional<double> secondsUntilLeaving(double limit) {
    // A copy, because the active scene is replaced while the loop runs.
    const std::string from = w->activeScene().name;
    const double t0 = w->time().time;
    // The limit is tested before the frame is stepped, so the last frame may end slightly past it,
    // and a change in that frame still counts.
    while (w->time().time - t0 < limit) {
      w.frame();
      if (w->activeScene().name != from) return w->time().time - t0;
    }
    return std::nullopt;
  }
};

// ExitMenu at exactly 1 leads to Main; absent, 0, 2 and -1 lead to mansion. The Map values are
// there to show that they change nothing: {1, 3} still gives Main and {0, 3} still gives mansion.
TEST(LoadingScreen, GoesByTheExitKeyWhateverTheMap) {
  struct Case {
    Keys keys;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "mansion"},
      {{0, std::nullopt}, "mansion"},
      {{1, std::nullopt}, "Main"},
      {{1, 2}, "Main"},
      {{1, 3}, "Main"},
      {{2, 0}, "mansion"},
      {{0, 3}, "mansion"},
      {{-1, 1}, "mansion"},
  };
  for (const Case& c : cases) {
    LoadingWorld lw;
    c.keys.store();
    ASSERT_TRUE(lw.w->loadSceneNow("loadingscreen")) << lw.w.lastError();
    // The wait is six seconds, so 6.5 leaves half a second to spare and a scene that never leaves
    // ends the case instead of hanging it.
    ASSERT_TRUE(lw.secondsUntilLeaving(6.5)) << c.expected;
    EXPECT_EQ(lw.w->activeScene().name, c.expected);
    // A stub carries an object named after itself, "in mansion" for mansion. Finding it shows that
    // the scene's content arrived and not just its name.
    EXPECT_NE(lw.w->find(std::string("in ") + c.expected), nullptr);
  }
}

TEST(LoadingScreen, BannerAndMusicGoAfterFiveSecondsAndTheLoadAfterSix) {
  LoadingWorld lw;
  lw.content.writeScene("home", R"({"objects": [{"prefab": "music"}]})");
  ASSERT_TRUE(lw.w->loadSceneNow("home")) << lw.w.lastError();
  lw.w.runFor(1.5);  // the banner has loaded and shows
  auto* banners = AdServices::of(lw.w.world()).localBannerInterstitial();
  ASSERT_NE(banners, nullptr);
  ASSERT_EQ(banners->bannersVisible(), 1);
  GameObject* music = lw.w->find("music");
  ASSERT_NE(music, nullptr);
  auto* source = music->getComponent<AudioSource>();
  ASSERT_TRUE(source->isPlaying());

  // This only asks for the change; the scene is active after the next frame, so the opening time
  // is read after that.
  lw.w->loadScene("loadingscreen");
  lw.w.frame();
  ASSERT_EQ(lw.w->activeScene().name, "loadingscreen");
  const double opened = lw.w->time().time;
  std::optional<double> quiet, left;
  while (!left && lw.w->time().time - opened < 7) {
    lw.w.frame();
    const double t = lw.w->time().time - opened;
    // The "or" catches whichever of the two goes first, and the checks inside then demand that
    // both are gone. A lag of one frame between banner and music therefore fails.
    if (!quiet && (banners->bannersVisible() == 0 || !source->isPlaying())) {
      quiet = t;
      EXPECT_EQ(banners->bannersVisible(), 0) << "banner and music go in the same frame";
      EXPECT_FALSE(source->isPlaying());
      EXPECT_FALSE(source->enabled());
    }
    if (lw.w->activeScene().name != "loadingscreen") left = t;
  }
  ASSERT_TRUE(quiet);
  ASSERT_TRUE(left);
  // Changes are seen at frame ends, so an event due at 5.0 s may show up to one frame away; the
  // 1e-6 absorbs rounding in the clock.
  const double frame = lw.w.frameTime();
  EXPECT_NEAR(*quiet, 5.0, frame + 1e-6);
  EXPECT_NEAR(*left, 6.0, frame + 1e-6);
  EXPECT_EQ(lw.w->activeScene().name, "mansion");
  // Comparing pointers proves it is the same object after two scene changes. The loop above
  // depends on that too, since it keeps reading the source fetched in "home".
  EXPECT_EQ(lw.w->find("music"), music) << "the music object came along";
  const std::string unit = AdServices::of(lw.w.world()).settings().bannerInterstitial.bannerUnit;
  EXPECT_TRUE(Log::contains("Banner advert hidden (" + unit + ")", LogLevel::Info));
}

TEST(LoadingScreen, WithoutAMusicObjectOnlyTheTimingRemains) {
  LoadingWorld lw;
  prefs().setInt("ExitMenu", 1);
  ASSERT_TRUE(lw.w->loadSceneNow("loadingscreen")) << lw.w.lastError();
  auto took = lw.secondsUntilLeaving(7);
  ASSERT_TRUE(took);
  EXPECT_NEAR(*took, 6.0, lw.w.frameTime() + 1e-6);
  EXPECT_EQ(lw.w->activeScene().name, "Main");
  for (const auto& e : Log::entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

// ExitMenu 1 gives Menu for an absent Map, 2 or 3. Otherwise Map picks the scene: 0 or absent
// parking, 1 club, 2 mansion, 3 factory. A Map outside 0 to 3 loads nothing whatever ExitMenu
// holds, as {0, 4} and {1, -1} show.
TEST(LoadingScene, LoadsTheMapTableAfterOneSecond) {
  struct Case {
    Keys keys;
    const char* expected;  // null: stays
  };
  const Case cases[] = {
      {{}, "parking"},     {{0, 0}, "parking"},
      {{0, 1}, "club"},    {{std::nullopt, 2}, "mansion"},
      {{0, 3}, "factory"}, {{1, std::nullopt}, "Menu"},
      {{1, 2}, "Menu"},    {{1, 3}, "Menu"},
      {{2, 1}, "club"},    {{0, 4}, nullptr},
      {{1, -1}, nullptr},
  };
  for (const Case& c : cases) {
    LoadingWorld lw;
    c.keys.store();
    ASSERT_TRUE(lw.w->loadSceneNow("Loading")) << lw.w.lastError();
    // For the rows that stay, the full three seconds pass, three times the normal wait, before
    // nullopt comes back.
    auto took = lw.secondsUntilLeaving(3);
    if (!c.expected) {
      EXPECT_FALSE(took);
      EXPECT_EQ(lw.w->activeScene().name, "Loading");
      continue;
    }
    ASSERT_TRUE(took) << c.expected;
    EXPECT_NEAR(*took, 1.0, lw.w.frameTime() + 1e-6);
    EXPECT_EQ(lw.w->activeScene().name, c.expected);
  }
}

TEST(LoadingScene, BothScreensShowTheLoadingCaption) {
  // Set before either scene loads, because the caption is read straight after loading with no
  // frame in between.
  SystemServices::setLanguageOverride("it_IT");
  for (const char* scene : {"loadingscreen", "Loading"}) {
    LoadingWorld lw;
    ASSERT_TRUE(lw.w->loadSceneNow(scene)) << lw.w.lastError();
    GameObject* caption = lw.w->find("LoadingText");
    ASSERT_NE(caption, nullptr) << scene;
    EXPECT_EQ(caption->getComponent<Text>()->text, "Caricamento in corso");
    EXPECT_NE(lw.w->find("Background"), nullptr);
  }
  SystemServices::clearLanguageOverride();
}

// Down and up fall on the same point with no frame between them. Any scene change the click asks
// for needs the caller to step frames afterwards.
void click(UiSystem& ui, Vec2 at) {
  ui.pointer(UiPointerEvent::down(at, 0));
  ui.pointer(UiPointerEvent::up(at, 0));
}

// The development widgets draw at fixed screen pixels (their rectangles are checked once, on an
// 800-pixel screen); presses go where each button was drawn, and a press just beside or
// below it loads nothing.
TEST(DevelopmentButtons, MenuGoesToTheFirstSceneAndTheHubToItsDemos) {
  struct Case {
    const char* component;
    const char* label;
    UiRect drawn;
    int buildIndex;
  };
  const Case cases[] = {
      {"back_to_menu4", "MENU", {10, 10, 60, 20}, 0},
      {"scenes_control", "scene 1", {350, 50, 100, 20}, 1},
      {"scenes_control", "scene 2", {350, 100, 100, 20}, 2},
      {"scenes_control", "scene 3", {350, 150, 100, 20}, 3},
      {"scenes_control", "scene 4", {350, 200, 100, 20}, 4},
      {"scenes_control", "scene 5", {350, 250, 100, 20}, 5},
  };
  // The position in this list is the build index, so "scene 3" with index 3 must open parking and
  // MENU with index 0 must open Main.
  const std::vector<std::string> build = {"Main", "mansion", "Menu", "parking", "club", "factory"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<UiRect> drawn;
    // One press per world: the press at the centre first, then the misses.
    enum class Press { Centre, Beside, Below };
    for (Press press : {Press::Centre, Press::Beside, Press::Below}) {
      LoadingWorld lw;
      lw.w->setBuildSettings({build, {}});
      Screen::setSize(800, 600);
      UiSystem& ui = lw.w->system<UiSystem>();
      ui.setScreenSize(800, 600);
      lw.content.writeScene(
          "demo", std::string(R"({"objects": [{"name": "dev", "components": [{"type": ")") +
                      c.component + R"("}]}]})");
      ASSERT_TRUE(lw.w->loadSceneNow("demo")) << lw.w.lastError();
      lw.w.frame();
      // The rectangle comes from what was actually drawn, so a frame has to run before this
      // lookup.
      drawn = test::guiButtonRect(lw.w.world(), c.label);
      ASSERT_TRUE(drawn);
      const Vec2 centre = drawn->center();
      // For "scene 1", drawn at {350, 50, 100, 20}, the presses land at (400, 60), (452, 60) and
      // (400, 75). The last one is still above "scene 2", which starts at y 100, so a miss cannot
      // hit the neighbour.
      const Vec2 at = press == Press::Centre   ? centre
                      : press == Press::Beside ? Vec2(drawn->xMax() + 2, centre.y)
                                               : Vec2(centre.x, drawn->yMax() + 5);
      click(ui, at);
      lw.w.frames(2);
      const std::string expected =
          press == Press::Centre ? build[static_cast<size_t>(c.buildIndex)] : "demo";
      EXPECT_EQ(lw.w->activeScene().name, expected) << "pressed at " << at.x << "," << at.y;
    }
    EXPECT_EQ(*drawn, c.drawn);
  }
}

// With equal chances each value is expected about 1000 times in 3000 draws, and a floor of 850
// leaves wide room for chance. The two range assertions also keep the index inside the array.
TEST(RandomMap, DrawsZeroOneOrTwoAndNeverThree) {
  TestWorld w;
  int seen[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3000; ++i) {
    const int m = drawRandomMap(w->random());
    ASSERT_GE(m, 0);
    ASSERT_LE(m, 2);
    ++seen[m];
  }
  for (int m = 0; m < 3; ++m) EXPECT_GT(seen[m], 850) << m;
}

}  // namespace
}  // namespace ah
