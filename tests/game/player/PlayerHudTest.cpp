/*
 * Checks the player's interface in a loaded demo_player_room: where the controls lie on three
 * screen shapes, and how the pause menu, the damage flash and the bullet time bar react. Room sets
 * the screen size, marks the intro as seen and loads the scene, then hands the size and a scripted
 * input to the systems. The tests queue events for coming frame numbers and step the world past
 * them before they look at the result. The time scale is shared, static state, which the tests
 * change and read directly.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/RewardedAds.h"
#include "game/player/FPSPlayer.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/VirtualButtons.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

// The player room with its interface, on a screen of the given size, past the start panels.
struct Room {
  // Declared before the world, so the in-memory store is in place when the world is made and is
  // destroyed after it.
  ScopedPrefs store{PreferenceStore::inMemory()};
  TestWorld w;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  explicit Room(int width, int height) {
    // The size and the textinit mark come before the load, so the scene starts with both already
    // set.
    Screen::setSize(width, height);
    prefs().setInt("textinit", 1);  // the intro has been seen in this run
    EXPECT_TRUE(w->loadSceneNow("demo_player_room")) << w.lastError();
    auto& input = w->system<InputSystem>();
    input.setScreenSize({float(width), float(height)});
    // The interface takes a size set before the world from the app; a test hands it over.
    w->system<UiSystem>().setScreenSize(width, height);
    input.setScript(script);
    // A few frames for the scene to start and lay out its interface before a test reads
    // rectangles.
    w.frames(3);
  }
  GameObject& obj(std::string_view path) { return *w->findPath(path); }
  FPSPlayer& player() { return *w->find("Player")->getComponent<FPSPlayer>(); }
};

TEST(PlayerHud, TouchControlsSitWhereTheirPicturesAreOnEveryScreenShape) {
  // Hides the engine's Screen class inside this test; the engine's own size is set by Room.
  struct Screen {
    int w, h;
  };
  for (Screen s : {Screen{1280, 720}, Screen{1024, 768}, Screen{720, 1280}}) {
    SCOPED_TRACE(fmt::format("{}x{}", s.w, s.h));
    Room r(s.w, s.h);
    ASSERT_EQ(Time::timeScale(), 1) << "no start panel after the first start of the run";
    for (const char* name : {"Use", "Pause", "Jump", "Crouch", "Walk", "BulletTime", "Zoom"}) {
      GameObject& o = r.obj(std::string("PlayerInterface/Hud/") + name);
      const UiRect& pic = o.getComponent<RectTransform>()->rect();
      // The touch area is worked out from the screen size alone and the picture's rectangle by the
      // layout, so equal values show that the two agree. A mismatch would leave a button that does
      // not react where it is drawn.
      const Vec4 touch = o.getComponent<TouchButton>()->screenRect(Vec2(s.w, s.h));
      EXPECT_EQ(touch, Vec4(pic.x, pic.y, pic.width, pic.height)) << name;
      // On the screen, and square whatever the screen's shape.
      EXPECT_GE(pic.x, 0) << name;
      EXPECT_LE(pic.xMax(), s.w) << name;
      EXPECT_GE(pic.y, 0) << name;
      EXPECT_LE(pic.yMax(), s.h) << name;
      EXPECT_NEAR(pic.width, pic.height, 0.5f) << name;
    }
    // A finger on the use button's picture holds "Use".
    const UiRect use = r.obj("PlayerInterface/Hud/Use").getComponent<RectTransform>()->rect();
    r.script->add(Time::frameCount() + 1,
                  InputEvent::touch(InputEvent::Type::TouchBegan, 7, use.center()));
    r.w.frame();
    EXPECT_TRUE(VirtualButtons::active(r.w.world())->getButton("Use"));
  }
}

TEST(PlayerHud, PauseMenuVideoButtonSitsWithTheOthersAndAsksForTheRewardedVideo) {
  struct Screen {
    int w, h;
  };
  for (Screen s : {Screen{1280, 720}, Screen{1024, 768}, Screen{720, 1280}}) {
    SCOPED_TRACE(fmt::format("{}x{}", s.w, s.h));
    Room r(s.w, s.h);
    auto& video = *AdServices::of(r.w.world()).localRewardedVideo();
    // The placement is made ready before the menu opens, so the video can be shown when the button
    // is clicked.
    video.setReady(RewardedAds::placement(RewardedRequester::PauseMenu), true);
    // Press and release fall in the next two frames; the three frames stepped cover both and leave
    // one for the menu to settle.
    r.script->add(Time::frameCount() + 1, InputEvent::keyDown(Key::Escape));
    r.script->add(Time::frameCount() + 2, InputEvent::keyUp(Key::Escape));
    r.w.frames(3);
    GameObject& page = r.obj("PlayerInterface/MenuPause/Canvas/Main");
    ASSERT_TRUE(page.activeInHierarchy());

    // Every button of the page on the screen, none over another.
    std::vector<std::pair<std::string, UiRect>> buttons;
    // Looks at the direct children of the page only, and skips those without a Button, such as
    // plain pictures or captions.
    for (Transform* c : page.transform().children()) {
      if (c->gameObject().getComponent<Button>())
        buttons.emplace_back(c->gameObject().name(), c->gameObject().getComponent<RectTransform>()->rect());
    }
    ASSERT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const auto& b) { return b.first == "Video"; }));
    for (size_t i = 0; i < buttons.size(); ++i) {
      const UiRect& a = buttons[i].second;
      EXPECT_GE(a.x, 0) << buttons[i].first;
      EXPECT_LE(a.xMax(), s.w) << buttons[i].first;
      EXPECT_GE(a.y, 0) << buttons[i].first;
      EXPECT_LE(a.yMax(), s.h) << buttons[i].first;
      // Starting at i + 1 compares each pair once and no button with itself.
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const UiRect& b = buttons[j].second;
        // Two rectangles are apart when one ends before the other begins on either axis. Shared
        // edges are allowed: one from x 0 to 100 and one from x 100 to 200 pass.
        const bool apart = a.xMax() <= b.x || b.xMax() <= a.x || a.yMax() <= b.y || b.yMax() <= a.y;
        EXPECT_TRUE(apart) << buttons[i].first << " over " << buttons[j].first;
      }
    }
    GameObject& label = r.obj("PlayerInterface/MenuPause/Canvas/Main/Video/Label");
    EXPECT_EQ(label.getComponent<Text>()->text, "watch video");

    // A click on it plays the pause menu's video; the menu stays open for the player.
    const Vec2 at = r.obj("PlayerInterface/MenuPause/Canvas/Main/Video").getComponent<RectTransform>()->rect().center();
    // Taken before the click, so the check below measures this click alone.
    const int shows = video.showCount();
    // The pointer has to be over the button before the press, so move, press and release each get
    // a frame of their own; the fourth frame lets the click take effect.
    r.script->add(Time::frameCount() + 1, InputEvent::mouseMove(at, Vec2(0.0f)));
    r.script->add(Time::frameCount() + 2, InputEvent::mouseDown(0));
    r.script->add(Time::frameCount() + 3, InputEvent::mouseUp(0));
    r.w.frames(4);
    EXPECT_EQ(video.showCount(), shows + 1);
    EXPECT_EQ(video.lastPlacement(), "video");
    // Runs half a second past the length of the video, so its end has been reported when the log
    // is read.
    r.w.runFor(AdServices::of(r.w.world()).settings().rewardedVideo.videoSeconds + 0.5);
    EXPECT_EQ(Log::count("The ad was successfully shown."), 1u);
    EXPECT_TRUE(page.activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 0);
    // The time scale does not belong to the Room, so the pause is undone here before the next pass
    // builds its world.
    Time::setTimeScale(1);
  }
}

TEST(PlayerHud, DamageFlashesInThePainColourAndBulletTimeFillsItsBar) {
  Room r(1280, 720);
  FPSPlayer& p = r.player();
  Image& flash = *r.obj("PlayerInterface/Hud/DamageFlash").getComponent<Image>();
  GameObject& bar = r.obj("PlayerInterface/Hud/BulletTimeBar");
  EXPECT_EQ(flash.color.a, 0);
  EXPECT_FALSE(bar.activeSelf());

  p.ApplyDamage(10, nullptr, false);
  r.w.frame();
  // The tolerance leaves room for the fade, which may already have taken a little alpha in the
  // frame just stepped.
  EXPECT_NEAR(flash.color.a, p.PainColor.a, 0.03f);
  EXPECT_EQ(flash.color.r, p.PainColor.r);
  r.w.runFor(0.7);
  EXPECT_EQ(flash.color.a, 0) << "faded out";

  // ActivateBulletTime is a sequence that runs over many frames, so it has to be started on the
  // player and then given time; the second below covers the slowing of the clock.
  p.startSequence(p.ActivateBulletTime(5));
  r.w.runFor(1);
  ASSERT_TRUE(bar.activeSelf());
  EXPECT_NEAR(bar.getComponent<Image>()->fillAmount(), 1, 0.02f) << "the clock is down to bullet speed";
  // A paused game is not slow motion.
  Time::setTimeScale(0);
  r.w.frame();
  EXPECT_FALSE(bar.activeSelf());
  // The pause overwrote the slowed clock, so a slow rate is put back. At 0.35 five seconds of game
  // time take about 14.3 real ones; the limit of 3600 frames ends the loop even if the sequence
  // does not.
  Time::setTimeScale(0.35f);
  // Five seconds of game time, slowed.
  for (int i = 0; p.bulletTimeActive && i < 3600; ++i) r.w.frame();
  // The sequence's flag drops before the bar has to be gone, so the clock gets a second to climb
  // back.
  r.w.runFor(1);
  EXPECT_FALSE(bar.activeSelf()) << "back to normal speed";
}

}  // namespace
}  // namespace ah
