/*
 * Calls the Menu component's operations by name, as a button binding would, and checks the keys
 * they write, the scene they load and the adverts they show. The menu's first frame clears the
 * mode keys and switches the music back on, so tests that prepare keys mostly run that frame
 * first. A load requested by an operation shows after the next frame. For the adverts, the local
 * SDKs are told beforehand whether a video is ready and how the viewer ends it, and frames then
 * carry the result back to the menu.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Reflection.h"
#include "game/ads/Music.h"
#include "game/flow/Menu.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalBannerInterstitialSdk.h"
#include "kits/adsdk/LocalFallbackInterstitialSdk.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

using Keys = std::map<std::string, int>;

// A menu scene with the menu component and a music object whose source the loading screen
// switched off.
struct MenuScene {
  ScopedPrefs store;
  TestWorld w;
  StubContent stubs{"Main",   "Menu",   "Levels",  "Level2",
                    "Level3", "Level4", "Loading", "loadingscreen"};
  // Points into the loaded scene, so it must not be used once a press has led to another scene.
  Menu* menu = nullptr;

  // The scene's name, "menu-test", is what scene() reports as long as an operation has loaded
  // nothing. Loading does not run the menu's first frame; the test does that when it is ready.
  explicit MenuScene(bool withMusic = true) {
    const char* scene =
        withMusic ? R"({"objects": [
        {"name": "music", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "Canvas", "children": [{"name": "Menu", "components": [{"type": "Menu"}]}]}]})"
                  : R"({"objects": [{"name": "Menu", "components": [{"type": "Menu"}]}]})";
    EXPECT_TRUE(w.loadSceneText(scene, "menu-test")) << w.lastError();
    menu = w->find("Menu")->getComponent<Menu>();
  }
  // Keys that are not listed keep their value.
  void set(const Keys& keys) {
    for (const auto& [k, v] : keys) prefs().setInt(k, v);
  }
  // Presses the operation as a button would, then lets the frame end so a load happens.
  void press(const std::string& op) {
    // This ASSERT leaves press() only, not the calling test, which goes on with its own checks
    // after the failure is recorded.
    ASSERT_TRUE(invokeMethod(*menu, op)) << op;
    w.frame();
  }
  std::string scene() const { return const_cast<TestWorld&>(w)->activeScene().name; }
};

// Compares just the keys listed. A key that was never written reads as 0, so an expected 0 also
// covers "not touched".
void expectKeys(const Keys& expected, const std::string& label) {
  for (const auto& [k, v] : expected) EXPECT_EQ(prefs().getInt(k), v) << label << ": key " << k;
}

TEST(Menu, EveryOperationWritesItsKeysAndLoadsItsScene) {
  struct Case {
    const char* label;
    Keys before;  // after the menu's first frame
    const char* op;
    Keys after;
    const char* scene;  // "menu-test" when nothing is loaded
  };
  // Starts from values the operations are meant to change, so a forgotten write shows. BackMap and
  // BackMain expect the same set afterwards, which proves that they write none of these keys.
  const Keys dirty = {{"EndLevel", 1}, {"ExitMenu", 1}, {"Map", 3}};
  // House sets LevelUnlock and Easy to 1 only while FirstRun is not 1; with FirstRun at 1, 17 open
  // levels stay 17. EasyMode turns 1 into 0 and anything else into 1, hence the stray 5. The
  // NonStop row leaves Map out because its value is drawn at random. Map 2 has two screens:
  // Supermarket opens Level4, BackLevels returns to Level3.
  const Case cases[] = {
      {"House, first run",
       dirty,
       "House",
       {{"LevelUnlock", 1},
        {"FirstRun", 1},
        {"Easy", 1},
        {"EndLevel", 0},
        {"ExitMenu", 0},
        {"Map", 0}},
       "Levels"},
      {"House, later runs keep progress and the easy option",
       {{"FirstRun", 1},
        {"LevelUnlock", 17},
        {"Easy", 0},
        {"EndLevel", 1},
        {"ExitMenu", 1},
        {"Map", 2}},
       "House",
       {{"LevelUnlock", 17},
        {"FirstRun", 1},
        {"Easy", 0},
        {"EndLevel", 0},
        {"ExitMenu", 0},
        {"Map", 0}},
       "Levels"},
      {"Office",
       dirty,
       "Office",
       {{"EndLevel", 0}, {"ExitMenu", 0}, {"Map", 1}, {"LevelUnlock", 0}},
       "Level2"},
      {"Supermarket opens the fourth screen",
       dirty,
       "Supermarket",
       {{"EndLevel", 0}, {"ExitMenu", 0}, {"Map", 2}},
       "Level4"},
      {"PizzaHouse goes straight to the loader",
       dirty,
       "PizzaHouse",
       {{"EndLevel", 0}, {"ExitMenu", 0}, {"Map", 3}},
       "Loading"},
      {"NonStop",
       {{"Level", 12}, {"EndLevel", 1}, {"ExitMenu", 1}},
       "NonStop",
       {{"Level", 1}, {"ExitMenu", 0}, {"EndLevel", 0}, {"NonStopMode", 1}},
       "Loading"},
      {"Menu1", {{"ExitMenu", 1}}, "Menu1", {{"ExitMenu", 0}}, "loadingscreen"},
      {"EasyMode turns 1 off", {{"Easy", 1}}, "EasyMode", {{"Easy", 0}}, "menu-test"},
      {"EasyMode turns 0 on", {{"Easy", 0}}, "EasyMode", {{"Easy", 1}}, "menu-test"},
      {"EasyMode turns a stray 5 into 1", {{"Easy", 5}}, "EasyMode", {{"Easy", 1}}, "menu-test"},
      {"EasyModeOff", {{"Easy", 1}}, "EasyModeOff", {{"Easy", 0}}, "menu-test"},
      {"BackMap", dirty, "BackMap", dirty, "Menu"},
      {"BackMain", dirty, "BackMain", dirty, "Main"},
      {"BackLevels, map 0", {{"Map", 0}}, "BackLevels", {{"Map", 0}}, "Levels"},
      {"BackLevels, map 1", {{"Map", 1}}, "BackLevels", {{"Map", 1}}, "Level2"},
      {"BackLevels, map 2 (the third screen, not the fourth)",
       {{"Map", 2}},
       "BackLevels",
       {{"Map", 2}},
       "Level3"},
      {"BackLevels, map 3", {{"Map", 3}}, "BackLevels", {{"Map", 3}}, "Loading"},
      {"BackLevels, an unknown map stays", {{"Map", 7}}, "BackLevels", {{"Map", 7}}, "menu-test"},
  };
  for (const Case& c : cases) {
    MenuScene s;
    // The first frame comes before the keys are set, so that its clearing cannot disturb the row's
    // starting values.
    s.w.frame();
    s.set(c.before);
    s.press(c.op);
    expectKeys(c.after, c.label);
    EXPECT_EQ(s.scene(), c.scene) << c.label;
  }
}

// Levels 10, 20, 30 and 40 set FREEMODE to 1. The others leave it alone, which is why each level
// runs with both starting values: Level11 must keep a 0 as 0 and a 1 as 1.
TEST(Menu, LevelButtonsStoreTheirNumberAndEveryTenthIsFreePlay) {
  for (int n = 1; n <= 40; ++n) {
    for (int freeBefore : {0, 1}) {
      MenuScene s;
      s.w.frame();
      // 99 is not the number of any button, so the stored level must come from the press.
      s.set({{"FREEMODE", freeBefore}, {"Level", 99}});
      // The number is padded to two digits, so 7 becomes "Level07".
      s.press(fmt::format("Level{:02}", n));
      EXPECT_EQ(prefs().getInt("Level"), n);
      EXPECT_EQ(prefs().getInt("FREEMODE"), n % 10 == 0 ? 1 : freeBefore) << "Level" << n;
      EXPECT_EQ(s.scene(), "Loading") << "Level" << n;
    }
  }
  // An unknown operation name makes invokeMethod return false, which marks the edges of the range
  // and of the naming.
  MenuScene s;
  EXPECT_FALSE(invokeMethod(*s.menu, "Level41")) << "the menu offers forty levels";
  EXPECT_FALSE(invokeMethod(*s.menu, "Level1")) << "buttons are named with two digits";
}

TEST(Menu, NonStopDrawsEveryMapButPizzaHouse) {
  std::set<int> seen;
  MenuScene s;
  s.w.frame();
  // No frame runs between the calls, so the requested load never happens and the same menu can be
  // asked 300 times. With three equally likely maps, missing one in so many draws is practically
  // impossible.
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(invokeMethod(*s.menu, "NonStop"));
    seen.insert(prefs().getInt("Map"));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(Menu, FirstFrameClearsTheModesAndTurnsTheMenuMusicBackOn) {
  MenuScene s;
  // Set after the scene is loaded but before its first frame, so the zeros below are the work of
  // that frame.
  prefs().setInt("FREEMODE", 1);
  prefs().setInt("NonStopMode", 1);
  auto* source = s.w->find("music")->getComponent<AudioSource>();
  source->setEnabled(false);
  s.w.frame();
  EXPECT_EQ(prefs().getInt("FREEMODE"), 0);
  EXPECT_EQ(prefs().getInt("NonStopMode"), 0);
  EXPECT_TRUE(source->enabled());
  EXPECT_EQ(TestWorld::field(*s.menu, "musicobj"), "music") << "found by name when left empty";
}

// The menu must neither fail nor log a problem when its search for the music object finds nothing,
// and its operations must still load scenes.
TEST(Menu, WorksWithoutAMusicObject) {
  MenuScene s(false);
  prefs().setInt("FREEMODE", 1);
  s.w.frame();
  EXPECT_EQ(prefs().getInt("FREEMODE"), 0);
  s.press("Menu1");
  EXPECT_EQ(s.scene(), "loadingscreen");
  EXPECT_EQ(problemsLogged(), "");
}

}  // namespace
}  // namespace ah::test

namespace ah::test {
namespace {

// The template menu's two advert buttons, with readiness and the viewer's choice scripted.
struct AdvertMenu {
  ScopedPrefs store;
  TestWorld w;
  Menu* menu = nullptr;
  LocalRewardedVideoSdk* video = nullptr;
  LocalFallbackInterstitialSdk* fallback = nullptr;
  // Readiness and result are scripted before the menu runs. The fallback is cached in every case,
  // so whether it appears depends on the menu alone. An empty result means that none is scripted.
  AdvertMenu(std::string_view placement, bool ready, std::optional<int> result) {
    EXPECT_TRUE(
        w.loadSceneText(R"({"objects": [{"name": "Menu", "components": [{"type": "Menu"}]}]})"));
    menu = w->find("Menu")->getComponent<Menu>();
    video = AdServices::of(w.world()).localRewardedVideo();
    fallback = AdServices::of(w.world()).localFallbackInterstitial();
    video->setReady(placement, ready);
    video->setNextResult(result);
    fallback->setCached(kHomeScreenLocation, true);
    w.frame();
    // Start-up messages are dropped here, so a test that expects an empty log sees only what its
    // own advert caused.
    Log::clear();
  }
};

// Result 2 is watched to the end and lifts 250 gold to 1250; 1 is skipped and 0 is failed, and
// both leave 250. When the video is not ready the scripted 2 is never delivered, so there is no
// gold, no show and no message.
TEST(MenuAdverts, GoldVideoAddsExactlyOneThousandOnlyWhenWatchedToTheEnd) {
  struct Case {
    bool ready;
    int result;
    int gold;
    const char* log;  // empty: nothing logged
    LogLevel level;
  };
  const Case cases[] = {
      {true, 2, 1250, "The ad was successfully shown.", LogLevel::Info},
      {true, 1, 250, "The ad was skipped before reaching the end.", LogLevel::Info},
      {true, 0, 250, "The ad failed to be shown.", LogLevel::Error},
      {false, 2, 250, "", LogLevel::Info},
  };
  for (const Case& c : cases) {
    AdvertMenu m(kPlacementRewardedVideo, c.ready, c.result);
    prefs().setInt("Gold", 250);
    ASSERT_TRUE(invokeMethod(*m.menu, "ShowRewardedAdGold"));
    // The result reaches the menu in a later frame, not inside the call, so gold and log are read
    // after two frames.
    m.w.frames(2);
    const std::string label = fmt::format("ready {}, result {}", c.ready, c.result);
    EXPECT_EQ(prefs().getInt("Gold"), c.gold) << label;
    EXPECT_EQ(m.video->showCount(), c.ready ? 1 : 0) << label;
    EXPECT_EQ(m.fallback->shownCount(), 0) << label << ": the gold button has no fallback";
    if (*c.log) {
      EXPECT_TRUE(Log::contains(c.log, c.level)) << label;
    } else {
      EXPECT_TRUE(Log::entries().empty()) << label;
    }
  }
}

// Here the fallback stands in for a video that was not ready, skipped or failed, and only result 2
// keeps it away. Gold stays at 250 even then, unlike with the gold button.
TEST(MenuAdverts, VideoFallsBackToTheFallbackInterstitialUnlessFinished) {
  struct Case {
    bool ready;
    int result;
    int fallbackShown;
  };
  const Case cases[] = {{true, 2, 0}, {true, 1, 1}, {true, 0, 1}, {false, 2, 1}};
  for (const Case& c : cases) {
    AdvertMenu m(kPlacementVideo, c.ready, c.result);
    prefs().setInt("Gold", 250);
    ASSERT_TRUE(invokeMethod(*m.menu, "ShowRewardedAd"));
    m.w.frames(2);
    const std::string label = fmt::format("ready {}, result {}", c.ready, c.result);
    // An empty placement means that no show was attempted, so the menu asks for readiness first.
    EXPECT_EQ(m.video->lastPlacement(), c.ready ? kPlacementVideo : "") << label;
    EXPECT_EQ(m.fallback->shownCount(), c.fallbackShown) << label;
    EXPECT_EQ(prefs().getInt("Gold"), 250) << label << ": no reward for this one";
  }
}

TEST(MenuAdverts, AResultHandlerOutsideTheTableDoesNothing) {
  AdvertMenu m(kPlacementRewardedVideo, true, std::nullopt);
  prefs().setInt("Gold", 5);
  // Both handlers are called directly with values outside 0 to 2, one above and one below. Neither
  // may pay gold, open the fallback or write to the log.
  m.menu->HandleShowResultGold(3);
  m.menu->HandleShowResult(-1);
  EXPECT_EQ(prefs().getInt("Gold"), 5);
  EXPECT_EQ(m.fallback->shownCount(), 0);
  EXPECT_TRUE(Log::entries().empty());
}

TEST(MenuAdverts, AResultAfterTheMenuIsGoneIsDropped) {
  // Watched to the end, but the menu went before the result came.
  AdvertMenu m(kPlacementRewardedVideo, true, 2);
  prefs().setInt("Gold", 5);
  m.menu->ShowRewardedAdGold();
  // The menu is destroyed between the request and the frames that would deliver the result. The
  // show count of 1 proves that the video did run, so the unchanged gold means the result was
  // dropped.
  m.w->destroyImmediate(*m.w->find("Menu"));
  m.w.frames(2);
  EXPECT_EQ(m.video->showCount(), 1);
  EXPECT_EQ(prefs().getInt("Gold"), 5);
}

// The main menu re-shows the banner that the loading screen hid, once the player has been
// into the level from it.
TEST(MenuAdverts, MainMenuShowsTheBannerAgainAfterPlay) {
  // The two runs differ only in the press of Menu1, which is what sets the play flag on the music
  // object. With the flag the banner returns on the next visit to Main; without it the banner
  // stays hidden.
  for (bool played : {true, false}) {
    ScopedPrefs store;
    TestWorld w;
    StubContent content{"loadingscreen"};
    const char* mainMenu =
        R"({"objects": [{"prefab": "music"}, {"name": "Menu", "components": [{"type": "Menu"}]}]})";
    content.writeScene("Main", mainMenu);
    ASSERT_TRUE(w->loadSceneNow("Main"));
    w.runFor(1.5);
    auto* banners = AdServices::of(w.world()).localBannerInterstitial();
    ASSERT_EQ(banners->bannersVisible(), 1) << "shown at start-up";
    if (played) {
      ASSERT_TRUE(invokeMethod(*w->find("Menu")->getComponent<Menu>(), "Menu1"));
    }
    // Hides the banner directly, in place of waiting five seconds on the loading screen.
    Music::instance()->bannerhide();
    // Lets the load asked for by Menu1 happen before Main is requested again.
    w.frame();
    w->loadScene("Main");
    w.frames(2);
    EXPECT_EQ(banners->bannersVisible(), played ? 1 : 0) << "played " << played;
    EXPECT_EQ(Music::instance()->play, played);
  }
}

}  // namespace
}  // namespace ah::test
