/*
 * Drives the pause menu component directly, over a small scene kept in this file, and reads the
 * outcome from preferences, time scale, quality level, quit request and active scene. Each test
 * builds a Level, which writes the scene, loads it and runs one frame, then calls open() to stop
 * time and show the hidden menu. The tests then call the menu's own methods. Slider changes and
 * scene loads are checked only after a further frame.
 */
#include <string>
#include <vector>

#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Slider.h"
#include "game/flow/Menugraphicspause.h"
#include "kits/fps/MouseLook.h"
#include "tests/game/StubContent.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::StubContent;
using test::TestWorld;

// The pause menu over the camera rig whose mouse look it tunes. The menu starts hidden, as in
// a level, and the slider's range is the scene's.
constexpr const char* kLevel = R"({"objects": [
  {"name": "FpsCamera", "components": [{"type": "MouseLook", "sensitivity": 2.5}], "children": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [
      {"type": "Camera"}, {"type": "CameraController", "playerObj": "Player"}]}]},
  {"name": "Player", "tag": "Player"},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "MenuPause", "active": false, "components": [
      {"type": "Menugraphicspause", "noback": "Canvas/MenuPause/noback",
       "main": "Canvas/MenuPause/main", "mainSlider": "Canvas/MenuPause/main/slider"}],
     "children": [
      {"name": "main", "children": [
        {"name": "slider", "components": [{"type": "RectTransform"},
          {"type": "Slider", "minValue": 0.5, "maxValue": 10}]}]},
      {"name": "noback", "active": false}]}
  ]}
]})";

// The preference scope is declared first, so it exists before the world and the content and is
// destroyed after them.
struct Level {
  ScopedPrefs store;
  TestWorld w;
  StubContent content{{"loadingscreen"}};
  // Passing false leaves the scene written but unloaded, so a test can put another preference
  // store in place before start().
  explicit Level(bool load = true) {
    content.writeScene("pausetest", kLevel);
    if (load) start();
  }
  void start() {
    EXPECT_TRUE(w->loadBuildSettings());
    EXPECT_TRUE(w->loadSceneNow("pausetest")) << w.lastError();
    w.frame();
  }
  // These accessors search again on each call, so after a reload they give the new scene's
  // objects. They dereference the result unchecked and need start() to have run.
  GameObject& menuObject() { return *w->findPath("Canvas/MenuPause"); }
  Menugraphicspause& menu() { return *menuObject().getComponent<Menugraphicspause>(); }
  Slider& slider() { return *w->findPath("Canvas/MenuPause/main/slider")->getComponent<Slider>(); }
  MouseLook& look() { return *w->find("FpsCamera")->getComponent<MouseLook>(); }
  // Activation alone must fill the slider: the first test reads its value before running another
  // frame.
  void open() {
    Time::setTimeScale(0);
    menuObject().setActive(true);
  }
};

TEST(PauseMenu, OpensOnTheLiveSensitivityAndTheSliderTunesItAtOnceWhilePaused) {
  Level l;
  // The stored 7 and the live 4.25 differ on purpose, so the slider's opening value shows which of
  // the two it came from.
  prefs().setFloat("senslook", 7);
  l.look().sensitivity = 4.25f;
  l.open();
  EXPECT_EQ(l.menu().MouseLookComponent.get(), &l.look());
  EXPECT_EQ(l.menu().playerObj.get(), l.w->find("Player"));
  EXPECT_FLOAT_EQ(l.slider().value(), 4.25f);
  l.w.frame();
  EXPECT_FLOAT_EQ(prefs().getFloat("senslook"), 7) << "an unmoved slider writes nothing";

  l.slider().setValue(6.5f);
  l.w.frame();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FLOAT_EQ(l.look().sensitivity, 6.5f);
  EXPECT_FLOAT_EQ(prefs().getFloat("senslook"), 6.5f);
  // Any difference counts, however small.
  l.slider().setValue(6.5001f);
  l.w.frame();
  // The step of 0.0001 is far wider than the few rounding units EXPECT_FLOAT_EQ forgives near 6.5,
  // so a skipped write would fail here.
  EXPECT_FLOAT_EQ(prefs().getFloat("senslook"), 6.5001f);
}

TEST(PauseMenu, TheStoredSensitivitySurvivesARestartOfTheApp) {
  test::TempDir dir("ah-pause");
  const auto file = dir.path() / "prefs.sqlite";
  {
    Level l(false);
    // Declared after the Level, so it is destroyed first. The block must end before the file is
    // opened again below, which makes the 8 come from disk.
    ScopedPrefs disk(PreferenceStore::open(file));
    l.start();
    l.open();
    l.slider().setValue(8);
    l.w.frame();
  }
  ScopedPrefs again(PreferenceStore::open(file));
  EXPECT_FLOAT_EQ(prefs().getFloat("senslook"), 8);
}

TEST(PauseMenu, ConfirmPageAndTheWayBackToTheMainMenu) {
  Level l;
  // Nonzero values make the effect of Yes visible: the first two must drop to 0 while mode stays
  // 3.
  prefs().setInt("FREEMODE", 1);
  prefs().setInt("NonStopMode", 1);
  prefs().setInt("mode", 3);
  l.open();
  GameObject& main = *l.w->findPath("Canvas/MenuPause/main");
  GameObject& noback = *l.w->findPath("Canvas/MenuPause/noback");
  l.menu().Sure();
  EXPECT_TRUE(noback.activeSelf());
  EXPECT_FALSE(main.activeSelf());
  l.menu().No();
  EXPECT_FALSE(noback.activeSelf());
  EXPECT_TRUE(main.activeSelf());
  // Going back with No must leave no trace of an exit: no exit mark, free mode still set and time
  // still stopped.
  EXPECT_EQ(prefs().getInt("ExitMenu"), 0);
  EXPECT_EQ(prefs().getInt("FREEMODE"), 1);
  EXPECT_EQ(Time::timeScale(), 0);

  l.menu().Sure();
  l.menu().Yes();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(prefs().getInt("ExitMenu"), 1);
  EXPECT_EQ(prefs().getInt("FREEMODE"), 0);
  EXPECT_EQ(prefs().getInt("NonStopMode"), 0);
  EXPECT_EQ(prefs().getInt("mode"), 3);
  l.w.frame();
  EXPECT_EQ(l.w->activeScene().name, "loadingscreen");
}

TEST(PauseMenu, ContinueAndResetBothRunTheGameAgain) {
  {
    Level l;
    l.open();
    l.menu().Continue();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(l.menuObject().activeSelf());
  }
  {
    Level l;
    prefs().setInt("mode", 4);
    prefs().setInt("textinit", 1);
    l.open();
    // Kept only to compare addresses; it must not be dereferenced once the scene has been
    // reloaded.
    GameObject* before = l.w->find("Player");
    l.menu().Reset();
    EXPECT_EQ(Time::timeScale(), 1);
    l.w.frame();
    EXPECT_EQ(l.w->activeScene().name, "pausetest");
    EXPECT_NE(l.w->find("Player"), before) << "the level starts again from its file";
    // The scene file has the menu inactive, so a fresh load hides it again.
    EXPECT_FALSE(l.menuObject().activeSelf());
    EXPECT_EQ(prefs().getInt("mode"), 4);
    EXPECT_EQ(prefs().getInt("textinit"), 1);
  }
}

TEST(PauseMenu, QualityButtonsAndPages) {
  Level l;
  l.open();
  struct Quality {
    const char* button;
    int level;
  };
  // The order 0, 2, 1 means High and Medium each have to change the level the previous button
  // left.
  for (const Quality& q : {Quality{"Low", 0}, Quality{"High", 2}, Quality{"Medium", 1}}) {
    ASSERT_TRUE(invokeMethod(l.menu(), q.button));
    EXPECT_EQ(QualitySettings::qualityLevel(), q.level) << q.button;
  }

  std::vector<std::string> opened;
  // Records the last argument, the address to open, in place of a real launch. The vector is
  // captured by reference, so it is declared before the launcher.
  ScopedUrlLauncher launcher([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  });
  const nlohmann::json& links = l.w->buildSettings().raw.get()["links"];
  l.menu().Privacy();
  l.menu().More();
  l.menu().Rate();
  // Stops the test here on a wrong count, since the lines below index three entries.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], links["privacyPolicy"].get<std::string>());
  EXPECT_EQ(opened[1], links["developerPage"].get<std::string>());
  EXPECT_EQ(opened[2], links["gamePage"].get<std::string>());
  // The pages leave the menu open and the game paused.
  EXPECT_TRUE(l.menuObject().activeSelf());
  EXPECT_EQ(Time::timeScale(), 0);

  // The request outlives a single call, so it is cleared first to prove Exit raised it, and again
  // afterwards to keep it from later tests.
  SystemServices::clearQuitRequest();
  l.menu().Exit();
  EXPECT_TRUE(SystemServices::quitRequested());
  SystemServices::clearQuitRequest();
}

}  // namespace
}  // namespace ah
