#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayText.h"
#include "game/flow/menuandtexts.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/KitMenu.h"
#include "kits/fps/Walker.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

// The kit's test room with the game's player and interface, played through its own controls:
// fingers on the panels' buttons, keys for the rest.
struct Playthrough {
  ScopedPrefs store{PreferenceStore::inMemory()};
  TestWorld w;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  int finger = 1;

  Playthrough() {
    Screen::setSize(1280, 720);
    EXPECT_TRUE(w->loadBuildSettings());
    EXPECT_TRUE(w->loadSceneNow("demo_player_room")) << w.lastError();
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1280, 720});
    input.setScript(script);
  }
  void at(const InputEvent& e, int inFrames = 1) { script->add(Time::frameCount() + inFrames, e); }
  // A finger on a point of the 1280 x 720 screen, lifted two frames later.
  void tap(float x, float y) {
    ++finger;
    at(InputEvent::touch(InputEvent::Type::TouchBegan, finger, {x, y}));
    at(InputEvent::touch(InputEvent::Type::TouchEnded, finger, {x, y}), 3);
    w.frames(4);
  }
  void key(Key k, double holdSeconds) {
    at(InputEvent::keyDown(k));
    w.frame();
    w.runFor(holdSeconds);
    at(InputEvent::keyUp(k));
    w.frame();
  }
  GameObject& obj(std::string_view path) { return *w->findPath(path); }
  FPSPlayer& player() { return *w->find("Player")->getComponent<FPSPlayer>(); }
  size_t played(std::string_view clip) {
    return w->system<AudioSystem>().recording()->entriesFor(clip, AudioEvent::OneShot).size();
  }
  bool logged(std::string_view line) {
    for (const LogEntry& e : Log::entries()) {
      if (e.message == line) return true;
    }
    return false;
  }
};

TEST(PlayerRun, StartPanelSkinModeWalkPauseContinueDamageDeathAndTheDefeatPanel) {
  Playthrough r;
  r.w.frames(2);
  FPSPlayer& p = r.player();
  GameObject& skins = r.obj("PlayerInterface/Panels/Skins");
  GameObject& modes = r.obj("PlayerInterface/Panels/Modes");
  GameObject& lose = r.obj("PlayerInterface/Panels/Lose");
  GameObject& pause = r.obj("PlayerInterface/MenuPause");

  // The first level start of the run: the skin panel, the game stopped.
  ASSERT_TRUE(skins.activeSelf());
  EXPECT_EQ(prefs().getInt("textinit"), 1);
  EXPECT_EQ(Time::timeScale(), 0);

  // The third skin, top right of the grid.
  r.tap(640 + 146, 360 + 10 - 146);
  EXPECT_EQ(p.skin, 3);
  EXPECT_FALSE(skins.activeSelf());
  ASSERT_TRUE(modes.activeSelf());
  EXPECT_EQ(Time::timeScale(), 0);

  // "hard", the third mode from the top.
  r.tap(640, 360 + 10);
  EXPECT_EQ(prefs().getInt("mode"), 2);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(modes.activeSelf());
  r.w.runFor(2.1);
  EXPECT_FALSE(modes.activeSelf());
  EXPECT_TRUE(r.logged("Rewarded video advert started (video)")) << "the panel asked for its advert";
  // Adverts out of the way before the walk.
  r.w.runFor(5);

  // Walk forward for a second.
  const Vec3 from = p.transform().position();
  r.key(Key::W, 1.0);
  EXPECT_GT(p.transform().position().z - from.z, 1.5f);

  // Pause, then continue from the menu's button.
  r.key(Key::Escape, 0.05);
  ASSERT_TRUE(pause.activeSelf());
  EXPECT_TRUE(p.paused);
  EXPECT_EQ(Time::timeScale(), 0);
  r.tap(640, 360 - 180);
  EXPECT_FALSE(pause.activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);

  // The kit menu freezes the game too, and closing it lets it run again.
  KitMenu& kitMenu = *r.obj("FpsCamera").getComponent<KitMenu>();
  r.key(Key::M, 0.05);
  EXPECT_TRUE(kitMenu.enabled());
  EXPECT_EQ(Time::timeScale(), 0);
  r.key(Key::M, 0.05);
  EXPECT_FALSE(kitMenu.enabled());
  EXPECT_EQ(Time::timeScale(), 1);

  // Onto the spikes: 20 a second until death.
  r.w->find("Player")->getComponent<Walker>()->Teleport(Vec3(12, 0.2f, 8));
  r.w.runFor(1.0);
  EXPECT_LT(p.hitPoints, 100);
  EXPECT_GT(p.hitPoints, 50);
  EXPECT_GE(r.played("pain_small") + r.played("pain_big"), 1u);
  const std::string shown = p.healthGuiObjInstance->getComponent<OverlayText>()->text;
  EXPECT_EQ(shown, std::to_string(roundHalfEven(p.hitPoints)));
  for (int i = 0; p.hitPoints >= 1 && i < 3600; ++i) r.w.frame();
  ASSERT_LT(p.hitPoints, 1);
  const double died = Time::time();
  r.w.frame();
  EXPECT_EQ(r.played("player_die"), 1u);
  EXPECT_FALSE(lose.activeSelf());
  for (int i = 0; !lose.activeSelf() && i < 600; ++i) r.w.frame();
  EXPECT_TRUE(lose.activeSelf());
  EXPECT_NEAR(Time::time() - died, 2.0, 0.05);
  r.w.runFor(3);
  EXPECT_EQ(r.played("player_die"), 1u) << "one death";
}

}  // namespace
}  // namespace ah
