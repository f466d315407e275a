/*
 * Checks the sliding strip of level thumbnails: where it opens, how arrows and drags move it, and
 * where it comes to rest. The opening place follows from the scene name and the stored unlock
 * count, so both must be in place before the first frame. After that, input changes the strip's x
 * and the tests let time run until it settles. Thumbnails are 400 units wide, so x 0 shows the
 * first of a screen's ten and -3600 the last.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/LevelSlider.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// The expected x is 400 - 400 * (unlocked - levels before the screen), held at -3600 or above. On
// "Level2", with ten levels before it, 20 open gives 400 - 4000 = -3600, and 1 open gives 400 +
// 3600 = 4000. Scenes that are not level screens give no value, and the name is case-sensitive, as
// "levels" shows.
TEST(LevelSlider, OpeningPlaceByScreenAndUnlockedLevels) {
  struct Case {
    const char* scene;
    int unlocked;
    std::optional<float> x;
  };
  const Case cases[] = {
      {"Levels", 0, 400.0f},  // one thumbnail before the first level
      {"Levels", 1, 0.0f},
      {"Levels", 4, -1200.0f},
      {"Levels", 10, -3600.0f},
      {"Levels", 11, -3600.0f},
      {"Level2", 11, 0.0f},
      {"Level2", 20, -3600.0f},
      {"Level2", 25, -3600.0f},
      {"Level3", 25, -1600.0f},
      {"Level3", 30, -3600.0f},
      // The Supermarket's screen holds levels 21-30, as "Level3" does.
      {"Level4", 25, -1600.0f},
      {"Level4", 31, -3600.0f},
      // Before its page the strip opens to the right of the first thumbnail.
      {"Level2", 1, 4000.0f},
      {"Main", 5, std::nullopt},
      {"levels", 5, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelSlider::openingX(c.scene, c.unlocked), c.x) << c.scene << " with " << c.unlocked;
  }
}

// A 1280x720 canvas, a 400-unit viewport in the middle and ten thumbnails on its strip, with
// arrow buttons bound to the slider.
std::string sliderScene(float canvasScale) {
  // Thumbnail k starts at 400 * k, so the ten fill the strip's 4000 units exactly. Doubled braces
  // are fmt's escape for literal ones, and a comma goes before every entry but the first to keep
  // the JSON valid.
  std::string thumbs;
  for (int k = 0; k < 10; ++k) {
    thumbs += fmt::format(
        R"({}{{"name": "Thumb{}", "components": [{{"type": "RectTransform", "anchorMin": [0, 0],
      "anchorMax": [0, 1], "pivot": [0, 0], "anchoredPosition": [{}, 0], "sizeDelta": [400, 0]}}, {{"type": "Image"}}]}})",
        k ? "," : "", k, 400 * k);
  }
  return fmt::format(
      R"({{"objects": [{{"name": "Canvas", "components": [{{"type": "RectTransform"}}, {{"type": "Canvas"}},
      {{"type": "CanvasScaler", "scaleFactor": {}}}], "children": [
    {{"name": "Viewport", "components": [{{"type": "RectTransform", "sizeDelta": [400, 300]}},
      {{"type": "Image", "color": [1, 1, 1, 0]}}, {{"type": "LevelSlider", "content": "Canvas/Viewport/Strip"}}],
     "children": [{{"name": "Strip", "components": [{{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
       "pivot": [0, 0], "sizeDelta": [4000, 0]}}], "children": [{}]}}]}}]}}]}})",
      canvasScale, thumbs);
}

struct SliderScreen {
  ScopedPrefs store;
  TestWorld w;
  LevelSlider* slider = nullptr;
  RectTransform* strip = nullptr;
  UiSystem* ui = nullptr;
  SliderScreen(const char* scene, int unlocked, float canvasScale = 1) {
    // Stored before the scene runs, because the first frame already places the strip by it.
    prefs().setInt("LevelUnlock", unlocked);
    ui = &w->system<UiSystem>();
    ui->setScreenSize(1280, 720);
    // The scene is loaded under the given name, which is what selects the opening rule.
    EXPECT_TRUE(w.loadSceneText(sliderScene(canvasScale), scene)) << w.lastError();
    slider = w->find("Viewport")->getComponent<LevelSlider>();
    strip = w->find("Strip")->getComponent<RectTransform>();
    w.frame();
  }
  float x() const { return strip->anchoredPosition.x; }
  // Long enough for a slide to finish, so that x can be compared exactly.
  void settle() { w.runFor(2.0); }
  void drag(float fromX, float toX) {
    ui->pointer(UiPointerEvent::down({fromX, 360}));
    ui->pointer(UiPointerEvent::move({(fromX + toX) / 2, 360}));
    ui->pointer(UiPointerEvent::move({toX, 360}));
    ui->pointer(UiPointerEvent::up({toX, 360}));
  }
};

TEST(LevelSlider, FirstFramePlacesTheStripOnItsScreen) {
  const struct {
    const char* scene;
    int unlocked;
    float x;
    float settled;
  } cases[] = {{"Levels", 0, 400, 400},
               {"Level2", 25, -3600, -3600},
               {"Level3", 25, -1600, -1600},
               {"slider-test", 25, 0, 0},
               // Every thumbnail far off to the right: the first slides into view.
               {"Level4", 11, 4000, 0}};
  for (const auto& c : cases) {
    SliderScreen s(c.scene, c.unlocked);
    EXPECT_EQ(s.x(), c.x) << c.scene;
    EXPECT_EQ(s.strip->anchoredPosition.y, 0);
    s.settle();
    EXPECT_EQ(s.x(), c.settled) << c.scene << ": where the strip rests";
  }
  // Laid out: thumbnail 5 (level 25) fills the viewport on "Level3" with 25 open.
  SliderScreen s("Level3", 25);
  const UiRect viewport = s.w->find("Viewport")->getComponent<RectTransform>()->rect();
  const UiRect thumb = s.w->find("Thumb4")->getComponent<RectTransform>()->rect();
  // Thumb4 starts 1600 units into the strip and the strip stands at -1600, so the two left edges
  // meet.
  EXPECT_FLOAT_EQ(thumb.x, viewport.x);
}

// What a player sees in the middle of each level screen once the strip has come to rest: the
// highest open level of the screen; with the level just before the screen open, the empty place
// before its first thumbnail (the opening rule's 400); with less open, its first level.
TEST(LevelSlider, EachScreenCentresTheLevelThePlayerReached) {
  const struct {
    const char* scene;
    int firstLevel;
  } screens[] = {{"Levels", 1}, {"Level2", 11}, {"Level3", 21}, {"Level4", 21}};
  for (const auto& screen : screens) {
    for (int unlocked : {1, 10, 11, 25, 30, 31, 35, 40}) {
      SliderScreen s(screen.scene, unlocked);
      s.settle();
      // Turns the resting place back into a thumbnail index: -1600 gives 4, which on "Level3" is
      // level 21 + 4 = 25. A strip resting at 400 gives -1, the level just before the screen.
      const float thumb = -s.x() / LevelSlider::kThumbnailWidth;
      // Must hold before the cast below, which would cut a fraction off and hide a strip resting
      // between thumbnails.
      ASSERT_EQ(thumb, std::round(thumb)) << screen.scene << " with " << unlocked << " rests between thumbnails";
      const int centred = screen.firstLevel + static_cast<int>(thumb);
      const int expected = unlocked == screen.firstLevel - 1
                               ? unlocked
                               : std::clamp(unlocked, screen.firstLevel, screen.firstLevel + 9);
      EXPECT_EQ(centred, expected) << screen.scene << " with \"LevelUnlock\" " << unlocked;
    }
  }
}

// Targets are held between the first thumbnail at 0 and the tenth at -3600. The opening place at
// 400 lies outside that range, so both arrows lead from it to 0.
TEST(LevelSlider, ArrowsTurnOnePageAndStopAtTheEnds) {
  for (bool next : {true, false}) {
    SliderScreen s("Levels", 0);  // opens at 400
    next ? s.slider->Next() : s.slider->Previous();
    s.settle();
    EXPECT_EQ(s.x(), 0) << "either arrow goes from the opening place to the first level";
  }
  SliderScreen s("Levels", 1);
  s.slider->Next();
  // No frame runs between the presses, so the second must count from the first one's target and
  // not from where the strip is: 0, -400, -800.
  s.slider->Next();
  EXPECT_EQ(s.slider->targetX(), -800) << "presses add up while it slides";
  s.settle();
  EXPECT_EQ(s.x(), -800);
  // More presses than there are thumbnails: unlimited, twelve from -800 would reach -5600.
  for (int i = 0; i < 12; ++i) s.slider->Next();
  s.settle();
  EXPECT_EQ(s.x(), -3600) << "the tenth thumbnail is the last";
  for (int i = 0; i < 12; ++i) s.slider->Previous();
  s.settle();
  EXPECT_EQ(s.x(), 0);
}

// A held strip moves by the pointer's distance divided by the canvas scale: 640 to 240 at scale 2
// is -400 pixels, or -200 units. On release, -760 goes to the nearest page at -800, but -100 also
// turns a page although 0 is nearer, while -20 falls back. To the right, a 700 pixel drag is
// stopped at 400.
TEST(LevelSlider, ADragMovesTheStripAndSettlesOnAThumbnail) {
  struct Case {
    const char* label;
    float canvasScale;
    float fromX, toX;  // screen pixels
    float whileHeld;   // strip x before the release
    float settled;
  };
  const Case cases[] = {
      {"a long drag left, two pages", 1, 900, 140, -760, -800},
      {"a short flick still turns a page", 1, 640, 540, -100, -400},
      {"a tiny drag falls back", 1, 640, 620, -20, 0},
      {"dragging past the start gives one thumbnail, then settles back", 1, 500, 1200, 400, 0},
      {"pixels become canvas units", 2, 640, 240, -200, -400},
  };
  for (const Case& c : cases) {
    SliderScreen s("Levels", 1, c.canvasScale);  // opens at 0
    s.ui->pointer(UiPointerEvent::down({c.fromX, 360}));
    s.ui->pointer(UiPointerEvent::move({c.toX, 360}));
    EXPECT_EQ(s.x(), c.whileHeld) << c.label;
    // Frames pass with the pointer still down, which would expose a slide that pulled the strip
    // away during a drag.
    s.w.frames(5);
    EXPECT_EQ(s.x(), c.whileHeld) << c.label << ": a held strip stays under the finger";
    s.ui->pointer(UiPointerEvent::up({c.toX, 360}));
    s.settle();
    EXPECT_EQ(s.x(), c.settled) << c.label;
  }
}

TEST(LevelSlider, ADragCutShortByHidingTheScreenStillSettles) {
  SliderScreen s("Levels", 1);
  s.ui->pointer(UiPointerEvent::down({640, 360}));
  s.ui->pointer(UiPointerEvent::move({290, 360}));
  // Hidden in mid-drag, at -350 units, and no release is ever sent. The slider has to end the drag
  // itself, or the strip would not reach the page at -400.
  s.w->find("Canvas")->setActive(false);
  s.w->find("Canvas")->setActive(true);
  s.settle();
  EXPECT_EQ(s.x(), -400);
}

TEST(LevelSlider, SlidesWhileTheGameIsPaused) {
  SliderScreen s("Levels", 3);
  // With game time stopped, the slide from -800 to -400 can finish only if it runs on unscaled
  // time.
  s.w->time().timeScale = 0;
  s.slider->Previous();
  s.settle();
  EXPECT_EQ(s.x(), -400);
}

}  // namespace
}  // namespace ah::test
