/*
 * Checks the gold lines shown to the player: score and target during a level, and the gold to
 * spend in the map menu. The level tests load two overlay texts through Displays, write the
 * preferences and run a frame, in which the components copy the values into the text and place it
 * by the screen size. In free mode the components must leave the text as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayText.h"
#include "engine/ui/Text.h"
#include "game/economy/GoldText.h"
#include "game/economy/Goldtext2.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// Loads the scene but runs no frame, so both lines still read "before" and a test can set
// preferences first. The pointers belong to objects in the world and last as long as it does.
struct Displays {
  ScopedPrefs store;
  TestWorld w;
  OverlayText* score = nullptr;
  OverlayText* target = nullptr;
  GoldText* gold = nullptr;

  Displays() {
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Score", "components": [{"type": "OverlayText", "text": "before"},
        {"type": "GoldText", "textColor": [1, 0.8, 0.2, 1]}]},
      {"name": "Target", "components": [{"type": "OverlayText", "text": "before"},
        {"type": "Goldtext2", "horizontalOffset": 0.5, "verticalOffset": 0.2, "fontScale": 0.05}]}]})"))
        << w.lastError();
    score = w->find("Score")->getComponent<OverlayText>();
    target = w->find("Target")->getComponent<OverlayText>();
    gold = w->find("Score")->getComponent<GoldText>();
  }
};

// GoldLevel feeds the score and Gold the target. The score uses the component's own placement, so
// at 1280 x 720 it sits at 1216 across and 54 down, while the target's scene values put it at 640
// across. Its font size rounds to the nearest whole number: 0.032 x 1080 = 34.56 gives 35.
TEST(GoldDisplay, ShowsScoreAndTargetPlacedByShareOfTheScreen) {
  const struct {
    int width, height;
    int scoreSize;  // 0.032 of the height, halves to even
  } screens[] = {{1280, 720, 23}, {1920, 1080, 35}, {720, 1280, 41}, {800, 600, 19}};
  for (const auto& s : screens) {
    Displays d;
    Screen::setSize(s.width, s.height);
    prefs().setInt("GoldLevel", 350);
    prefs().setInt("Gold", 1200);
    d.w.frame();
    EXPECT_EQ(d.score->text, "Score: 350");
    EXPECT_EQ(d.target->text, "Target Score: 1200");
    EXPECT_EQ(d.score->fontSize, s.scoreSize) << s.width << "x" << s.height;
    EXPECT_FLOAT_EQ(d.score->pixelOffset.x, 0.95f * s.width);
    EXPECT_FLOAT_EQ(d.score->pixelOffset.y, 0.075f * s.height);
    EXPECT_FLOAT_EQ(d.target->pixelOffset.x, 0.5f * s.width);
    EXPECT_FLOAT_EQ(d.score->color.g, 0.8f);
    EXPECT_FLOAT_EQ(d.gold->oldWidth, static_cast<float>(s.width));
  }
  // The screen size is static and outlives the world, so it is put back for the tests that follow.
  Screen::setSize(1280, 720);
}

TEST(GoldDisplay, UpdateGoldShowsANewScoreAtOnce) {
  Displays d;
  // UpdateGold writes to the text that an earlier frame found, so one has to run before the call.
  d.w.frame();
  prefs().setInt("GoldLevel", 400);
  d.gold->UpdateGold();
  EXPECT_EQ(d.score->text, "Score: 400") << "before the next frame";
}

TEST(GoldDisplay, FreeModeLeavesBothLinesAlone) {
  Displays d;
  // Set before the first frame, so the components never run in normal play.
  prefs().setInt("FREEMODE", 1);
  prefs().setInt("GoldLevel", 400);
  d.w.frames(3);
  EXPECT_EQ(d.score->text, "before");
  EXPECT_EQ(d.target->text, "before");
  // No frame found the text in free mode, so a popup's refresh has nothing to write.
  d.gold->UpdateGold();
  EXPECT_EQ(d.score->text, "before");
}


// Loads the real menu scene, with the gold saved before the load. A negative amount is shown as 0,
// so -40 reads "Gold: 0".
TEST(GoldCounter, TheMapMenuShowsTheGoldToSpend) {
  const struct {
    int gold;
    const char* shown;
  } cases[] = {{1250, "Gold: 1250"}, {0, "Gold: 0"}, {-40, "Gold: 0"}};
  for (const auto& c : cases) {
    ScopedPrefs store;
    TestWorld w;
    prefs().setInt("Gold", c.gold);
    ASSERT_TRUE(w->loadSceneNow("Menu")) << w.lastError();
    w.frame();
    EXPECT_EQ(w->find("GoldCount")->getComponent<Text>()->text, c.shown);
  }
}

}  // namespace
}  // namespace ah::test
