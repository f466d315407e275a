/*
 * Checks how the stored progress shows on two menu screens: the covers over locked levels, and the
 * locks and easy-mode marks of the map screen. Each test loads a small scene, writes preference
 * keys, runs a frame and reads which objects are still active. The keys are written after loading
 * but before that frame, when the components act on them. Covers and locks go one way only, so
 * each table case starts with a fresh screen.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/PreferenceStore.h"
#include "game/flow/Levels.h"
#include "game/flow/Maps.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// A level-select screen: ten covers linked in order.
struct LevelScreen {
  ScopedPrefs store;
  TestWorld w;
  Levels* levels = nullptr;

  LevelScreen() {
    std::string covers, links;
    for (int k = 0; k < 10; ++k) {
      covers += fmt::format(R"({}{{"name": "Cover{}"}})", k ? "," : "", k);
      // Link names are padded to two digits, "Button00" to "Button09", and must match the
      // component's field names. The leading comma is needed because each link follows the "type"
      // field.
      links += fmt::format(R"(, "Button{:02}": "Screen/Cover{}")", k, k);
    }
    const std::string scene = fmt::format(
        R"({{"objects": [{{"name": "Screen", "components": [{{"type": "Levels"{}}}], "children": [{}]}}]}})",
        links, covers);
    EXPECT_TRUE(w.loadSceneText(scene)) << w.lastError();
    levels = w->find("Screen")->getComponent<Levels>();
  }
  // "x" for a cover still shown, "." for one hidden, level order.
  std::string covers() {
    std::string out;
    for (int k = 0; k < 10; ++k)
      out += w->find(fmt::format("Cover{}", k))->activeSelf() ? 'x' : '.';
    return out;
  }
};

// Ten levels belong to a map, so the number of hidden covers is unlocked - 10 * map, held between
// 0 and 10: map 1 with 12 open hides two, and with 10 open none.
TEST(Levels, HidesTheCoverOfEveryUnlockedLevelOfTheStoredMap) {
  struct Case {
    int map, unlocked;
    const char* covers;
  };
  const Case cases[] = {
      {0, 0, "xxxxxxxxxx"},
      {0, 1, ".xxxxxxxxx"},
      {0, 10, ".........."},
      {1, 10, "xxxxxxxxxx"},
      {1, 12, "..xxxxxxxx"},
      {1, 20, ".........."},
      {2, 25, ".....xxxxx"},
      {3, 31, ".xxxxxxxxx"},
      {0, 41, ".........."},
      {1, 41, ".........."},
      {2, 41, ".........."},
      {3, 41, ".........."},
      // Not a map: the screen is left alone.
      {4, 41, "xxxxxxxxxx"},
      {-1, 41, "xxxxxxxxxx"},
  };
  for (const Case& c : cases) {
    LevelScreen s;
    prefs().setInt("Map", c.map);
    prefs().setInt("LevelUnlock", c.unlocked);
    s.w.frame();
    EXPECT_EQ(s.covers(), c.covers) << "map " << c.map << ", unlocked " << c.unlocked;
  }
}

// Three covers go in the first frame; lowering the key to 0 afterwards must not bring them back.
TEST(Levels, NeverPutsACoverBack) {
  LevelScreen s;
  prefs().setInt("LevelUnlock", 3);
  s.w.frame();
  prefs().setInt("LevelUnlock", 0);
  s.w.frame();
  EXPECT_EQ(s.covers(), "...xxxxxxx");
}

TEST(Levels, AnEmptyCoverLinkIsSkipped) {
  LevelScreen s;
  // Destroyed at once, before the first frame, so the screen meets the dead link on its first
  // pass. Cover9 comes later in the order, so its being hidden shows that the pass went on beyond
  // the gap.
  s.w->destroyImmediate(*s.w->find("Cover4"));
  prefs().setInt("LevelUnlock", 41);
  s.w.frame();
  EXPECT_FALSE(s.w->find("Cover9")->activeSelf());
}

struct MapScreen {
  ScopedPrefs store;
  TestWorld w;
  MapScreen() {
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Maps", "components": [{"type": "Maps", "UnlockNonstopmode": "NonStopLock",
        "battleroyale": "SoonLock", "Easycheck": "EasyOn", "Easycheck2": "EasyOff"}]},
      {"name": "NonStopLock"}, {"name": "SoonLock"}, {"name": "EasyOn"}, {"name": "EasyOff"}]})"))
        << w.lastError();
  }
  bool shown(const char* name) { return w->find(name)->activeSelf(); }
};

// 29 and 30 stand on either side of the unlock limit, and both locks share it. The two easy marks
// are opposites: one of them shows in each case.
TEST(Maps, LocksComeOffAtThirtyLevelsAndTheEasyMarkFollowsTheKey) {
  struct Case {
    int unlocked, easy;
    bool locks, on, off;
  };
  const Case cases[] = {
      {0, 0, true, false, true},   {29, 1, true, true, false},  {30, 1, false, true, false},
      {41, 0, false, false, true}, {30, 5, false, false, true},  // only exactly 1 is "on"
  };
  for (const Case& c : cases) {
    MapScreen s;
    prefs().setInt("LevelUnlock", c.unlocked);
    prefs().setInt("Easy", c.easy);
    s.w.frame();
    const std::string label = fmt::format("unlocked {}, easy {}", c.unlocked, c.easy);
    EXPECT_EQ(s.shown("NonStopLock"), c.locks) << label;
    EXPECT_EQ(s.shown("SoonLock"), c.locks) << label;
    EXPECT_EQ(s.shown("EasyOn"), c.on) << label;
    EXPECT_EQ(s.shown("EasyOff"), c.off) << label;
  }
}

TEST(Maps, TheMarksSwapInTheFrameAfterTheOptionChanges) {
  MapScreen s;
  prefs().setInt("Easy", 1);
  s.w.frame();
  prefs().setInt("Easy", 0);
  // The marks, unlike the locks, follow the key both ways, so it has to be read again after the
  // first frame.
  s.w.frame();
  EXPECT_FALSE(s.shown("EasyOn"));
  EXPECT_TRUE(s.shown("EasyOff"));
  // The locks never come back once off.
  prefs().setInt("LevelUnlock", 30);
  // This frame takes the locks off at 30, so the drop to 2 tests that they stay off.
  s.w.frame();
  prefs().setInt("LevelUnlock", 2);
  s.w.frame();
  EXPECT_FALSE(s.shown("NonStopLock"));
}

}  // namespace
}  // namespace ah::test
