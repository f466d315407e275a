/*
 * Loads the demo scenes by name from the game's own content and works them through messages,
 * pointer events and key presses, then checks what moved, broke or switched. The tests rely on the
 * object names and timings in those scenes, so a change to a scene can call for a change here.
 * kDemos ties the build list, the hub buttons on Main and the scene names together by position.
 * Several tests end by asking that no problem was logged, which also covers what their own actions
 * set off.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LogCheck.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/effects/PostRenderer.h"
#include "game/opponents/BreakableObject.h"
#include "kits/imagefx/BloomEffect.h"
#include "kits/imagefx/GlitchEffect.h"
#include "kits/imagefx/MeshShatter.h"
#include "kits/imagefx/NoiseEffect.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/kits/common/KitTestSupport.h"
#include "tests/support/UiLookup.h"

namespace ah {
namespace {

using test::TestWorld;

// The order is part of the test: place i here is build index i + 1, because Main is 0. "demo_page"
// at place 2 has index 3 and is opened by the hub's Scene3.
const std::vector<std::string> kDemos = {"demo_vhs", "demo_flyers", "demo_page",
                                         "demo_breakables", "demo_effects"};

TEST(DemoScenes, TheBuildListsThemRightAfterMain) {
  TestWorld w;
  ASSERT_TRUE(w->loadBuildSettings());
  const auto& scenes = w->buildSettings().scenes;
  // Main, the five demos and loadingscreen make 7. Adding a demo shifts loadingscreen, so this
  // number and the index 6 below have to move with it.
  ASSERT_GE(scenes.size(), 7u);
  EXPECT_EQ(scenes[0], "Main");
  for (size_t i = 0; i < kDemos.size(); ++i) EXPECT_EQ(scenes[i + 1], kDemos[i]) << i + 1;
  EXPECT_EQ(scenes[6], "loadingscreen");
}

// A crate stands on Crate1: breaking Crate1 drops it, raises a puff of dust where Crate1 was,
// and its sound plays on after Crate1 is gone.
TEST(DemoScenes, ABrokenCrateDropsWhatStoodOnItWithDustAndSound) {
  ScopedPrefs store;
  TestWorld w;
  ASSERT_TRUE(w->loadSceneNow("demo_breakables")) << w.lastError();
  // Lets the stack settle, so that the height read next is one at rest.
  w.runFor(1.0);
  GameObject* top = w->find("Crate3");
  ASSERT_NE(top, nullptr);
  const float restingY = top->transform().position().y;
  EXPECT_GT(restingY, 1.3f) << "it rests on Crate1";
  // No frame runs between the three messages, so Crate1 can still be found for the third one,
  // which breaks it. It is gone from the scene once frames have run.
  for (int i = 0; i < 3; ++i) w->find("Crate1")->sendMessage("OnCustomMouseDown");
  w.frames(2);
  EXPECT_EQ(w->find("Crate1"), nullptr);
  GameObject* dustObject = w->find("Crate1Dust");
  ASSERT_NE(dustObject, nullptr);
  auto* dust = dustObject->getComponent<ParticleEmitter>();
  ASSERT_NE(dust, nullptr);
  EXPECT_GT(dust->particleCount(), 0);
  GameObject* sound = w->find("Crate1 break sound");
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->getComponent<AudioSource>()->isPlaying());
  // The puff and the sound are checked before this wait, as both are short. The dust is read again
  // after it through the same pointer, so its object has to outlast the 1.5 s.
  w.runFor(1.5);
  EXPECT_LT(top->transform().position().y, restingY - 0.5f) << "it fell";
  EXPECT_FALSE(dust->isPlaying()) << "a puff, not a fountain";
}

// A crate rests on Glass1's top edge over a plate. Left alone, it stays and Crate2 stands;
// breaking Glass1 drops what it held onto the plate, which switches on the zone round Crate2,
// and Crate2 breaks without being touched.
TEST(DemoScenes, WhatFallsOntoThePlateArmsTheZoneThatBreaksTheLoneCrate) {
  ScopedPrefs store;
  TestWorld w;
  ASSERT_TRUE(w->loadSceneNow("demo_breakables")) << w.lastError();
  // Long enough for a crate that would slip off the pane to do so, and for Crate2 to show that it
  // does not break by itself.
  w.runFor(2.0);
  GameObject* breaker = w->find("CrateBreaker");
  GameObject* crate = w->find("PaneCrate");
  ASSERT_TRUE(breaker && crate && w->find("Crate2"));
  // The zone is a collider that starts disabled; the plate arms it by enabling it.
  auto* zone = breaker->getComponent<BoxCollider>();
  ASSERT_NE(zone, nullptr);
  EXPECT_FALSE(zone->enabled()) << "nothing has landed yet";
  EXPECT_GT(crate->transform().position().y, 2.0f) << "the crate stays on the pane";
  // One press is enough for glass. The 2 s that follow have to cover the whole chain: the fall,
  // the plate, the zone and the breaking of Crate2.
  w->find("Glass1")->sendMessage("OnCustomMouseDown");
  w.runFor(2.0);
  EXPECT_EQ(w->find("Glass1"), nullptr);
  EXPECT_LT(crate->transform().position().y, 0.5f) << "it fell onto the plate";
  EXPECT_TRUE(zone->enabled());
  EXPECT_EQ(w->find("Crate2"), nullptr) << "the armed zone broke it";
  EXPECT_EQ(test::problemsLogged(), "");
}

// The camera button of demo_breakables plays the camera's "leftcamera" move: over to the left
// and back.
TEST(DemoScenes, TheCameraButtonSwingsTheCameraLeftAndBack) {
  ScopedPrefs store;
  TestWorld w;
  ASSERT_TRUE(w->loadSceneNow("demo_breakables")) << w.lastError();
  w.frames(2);
  GameObject* cam = w->find("Main Camera");
  GameObject* button = w->find("CameraButton");
  ASSERT_TRUE(cam && button);
  const float startX = cam->transform().position().x;
  button->sendMessage("OnCustomMouseUp");
  // Looks at the camera during the move, when it should be more than 1 unit to the left. By the
  // second look, 2.7 s after the press, it has to be back within 0.05 of its start.
  w.runFor(1.2);
  EXPECT_LT(cam->transform().position().x, startX - 1.0f);
  w.runFor(1.5);
  EXPECT_NEAR(cam->transform().position().x, startX, 0.05f);
  EXPECT_EQ(test::problemsLogged(), "");
}

// demo_effects' hotel lights button switches the bloom through the hotel controller.
TEST(DemoScenes, TheHotelLightsButtonSwitchesTheBloom) {
  ScopedPrefs store;
  TestWorld w;
  // Set before the scene loads, so the button is laid out for this size and its centre is a point
  // the pointer can hit.
  w->system<UiSystem>().setScreenSize(1280, 720);
  ASSERT_TRUE(w->loadSceneNow("demo_effects")) << w.lastError();
  w.frames(2);
  auto* bloom = w->find("Main Camera")->getComponent<BloomEffect>();
  ASSERT_NE(bloom, nullptr);
  // Read from the scene instead of assumed, so the test holds whether the demo starts with bloom
  // on or off.
  const bool before = bloom->enabled();
  for (int press = 1; press <= 2; ++press) {
    const auto at = test::uiCentre(w.world(), "HotelLights");
    ASSERT_TRUE(at);
    // Down and up at the same point make one click. The first press has to flip the bloom and the
    // second to bring it back.
    w->system<UiSystem>().pointer(UiPointerEvent::down(*at));
    w->system<UiSystem>().pointer(UiPointerEvent::up(*at));
    w.frame();
    EXPECT_EQ(bloom->enabled(), press % 2 ? !before : before) << "press " << press;
  }
  EXPECT_EQ(test::problemsLogged(), "");
}

// Each demo runs two seconds with nothing logged wrong, has its menu button and shows what it
// is there for.
TEST(DemoScenes, EachLoadsCleanAndDoesItsPart) {
  struct Case {
    const char* scene;
    // Runs after the scene has played for two seconds. A failed ASSERT inside returns from the
    // check alone, so the checks after it in the loop still run.
    std::function<void(TestWorld&)> check;
  };
  const Case cases[] = {
      {"demo_vhs",
       [](TestWorld& w) {
         auto* post = w->find("Main Camera")->getComponent<PostRenderer>();
         ASSERT_NE(post, nullptr);
         EXPECT_NE(post->material(), nullptr);
       }},
      {"demo_flyers",
       [](TestWorld& w) {
         // The flyers are measured one after another, each over its own two seconds from a fresh
         // starting point.
         for (const char* name : {"Flyer1", "Flyer2", "Flyer3"}) {
           GameObject* f = w->find(name);
           ASSERT_NE(f, nullptr) << name;
           const Vec3 before = f->transform().position();
           w.runFor(2.0);
           // Along the floor: the hover alone must not count as going somewhere.
           const Vec3 moved = f->transform().position() - before;
           EXPECT_GT(glm::length(Vec2(moved.x, moved.z)), 1.0f) << name;
           // The hover height is the agent's base offset, which has to stay between the floor,
           // with 0.05 of slack, and 5 units up.
           const float h = f->getComponent<NavMeshAgent>()->baseOffset;
           EXPECT_GE(h, -0.05f);
           EXPECT_LE(h, 5.0f);
         }
       }},
      {"demo_page",
       [](TestWorld& w) {
         const Vec3 page = w->find("Page")->transform().position();
         // Adds 1 for every place within 0.01 of the page, so the test accepts whichever place was
         // chosen but not a page lying elsewhere.
         int at = 0;
         for (const char* place : {"Place1", "Place2", "Place3"})
           at += glm::distance(page, w->find(place)->transform().position()) < 0.01f;
         EXPECT_EQ(at, 1) << "the page lies at exactly one of its places";
       }},
      {"demo_breakables",
       [](TestWorld& w) {
         // A crate takes three presses' worth of damage, glass one.
         GameObject* crate = w->find("Crate1");
         ASSERT_NE(crate, nullptr);
         crate->sendMessage("OnCustomMouseDown");
         crate->sendMessage("OnCustomMouseDown");
         w.frame();
         EXPECT_NE(w->find("Crate1"), nullptr);
         crate->sendMessage("OnCustomMouseDown");
         // Asked before the next frame, while the broken crate still exists; after the frames
         // below the pointer would be stale.
         EXPECT_TRUE(crate->getComponent<MeshShatter>()->exploded());
         // Sent as a touch, where the crate took mouse messages, so both kinds of input are
         // covered. Glass2 gets no message and has to stay.
         w->find("Glass1")->sendMessage("OnTouchDown");
         w.frames(2);
         EXPECT_EQ(w->find("Crate1"), nullptr);
         EXPECT_EQ(w->find("Glass1"), nullptr);
         EXPECT_NE(w->find("Glass2"), nullptr);
       }},
      {"demo_effects",
       [](TestWorld& w) {
         GameObject* cam = w->find("Main Camera");
         auto* noise = cam->getComponent<NoiseEffect>();
         auto* glitch = cam->getComponent<GlitchEffect>();
         auto* bloom = cam->getComponent<BloomEffect>();
         ASSERT_TRUE(noise && glitch && bloom);
         // After keys 1 and 3 the noise and the bloom are off and the glitch is on; after 2 and 1
         // the noise is back and the glitch off. Key 1 therefore switches both ways, not just off.
         test::tapKey(w.world(), Key::Digit1);
         test::tapKey(w.world(), Key::Digit3);
         EXPECT_FALSE(noise->enabled());
         EXPECT_TRUE(glitch->enabled());
         EXPECT_FALSE(bloom->enabled());
         test::tapKey(w.world(), Key::Digit2);
         test::tapKey(w.world(), Key::Digit1);
         EXPECT_TRUE(noise->enabled());
         EXPECT_FALSE(glitch->enabled());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Preferences and world are new for each scene, so nothing one demo stores or logs on the way
    // reaches the next.
    ScopedPrefs prefs(PreferenceStore::inMemory());
    TestWorld w;
    ASSERT_TRUE(w->loadBuildSettings());
    ASSERT_TRUE(w->loadSceneNow(c.scene)) << w.lastError();
    w.runFor(2.0);
    c.check(w);
    // Comes after the check, so that problems raised by its presses and taps count too.
    EXPECT_EQ(test::problemsLogged(), "");
    GameObject* dev = w->find("Dev");
    ASSERT_NE(dev, nullptr);
    EXPECT_NE(dev->getComponent("back_to_menu4"), nullptr);
  }
}

// Each hub button on Main, pressed where the layout put it, opens its demo.
TEST(DemoScenes, TheHubOnMainOpensEachDemo) {
  // Counts from 1 to match the button names and the build indexes, hence the n - 1 when looking up
  // the scene. A new world for each round means that every press starts from Main, not from the
  // demo opened before.
  for (int n = 1; n <= static_cast<int>(kDemos.size()); ++n) {
    SCOPED_TRACE(n);
    ScopedPrefs prefs(PreferenceStore::inMemory());
    TestWorld w;
    ASSERT_TRUE(test::pressOnMain(w.world(), fmt::format("Canvas/DemoHub/Scene{}", n))) << w.lastError();
    EXPECT_EQ(w->activeScene().name, kDemos[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(w->activeScene().buildIndex, n);
  }
}

}  // namespace
}  // namespace ah
