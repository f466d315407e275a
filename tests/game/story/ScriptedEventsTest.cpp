/*
 * Runs scripted story moments against a simulated clock: zone events that play a clip, shake the
 * camera and later destroy something, the rope that brings the creature, the television intro and
 * its end, and a button that wakes up late. Most checks come in pairs, one shortly before a delay
 * runs out and one shortly after, so the lengths of the runs matter and have to change together
 * with the delays in the scripts. Events and TvScene load the scenes and keep the component
 * pointers that the tests share.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationState.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Button.h"
#include "game/story/CameraRender.h"
#include "game/story/activatenext.h"
#include "game/story/cameramovements.h"
#include "game/story/events.h"
#include "game/story/helicopterrescue.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// Three event objects with their zones, the rope and a visitor whose tag the test sets before
// moving it into a zone (a kinematic sphere, so the physics step reports the entry).
const char* kEventsScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"},
     {"type": "Animation", "clips": ["CameraShake"], "playAutomatically": false}]},
  {"name": "Car", "position": [0, 0, 0], "components": [{"type": "Animation", "clips": ["carexplosion"], "playAutomatically": false}],
   "children": [{"name": "explosion1", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "events"}]}]},
  {"name": "Heli", "position": [10, 0, 0], "components": [{"type": "Animation", "clips": ["Helicoptermovement"], "playAutomatically": false}],
   "children": [{"name": "eventhelicopter", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "events"}]}]},
  {"name": "Barrel", "position": [20, 0, 0], "components": [{"type": "Animation", "clips": ["explosion2"], "playAutomatically": false}],
   "children": [{"name": "explosion2", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "events"}]}]},
  {"name": "Odd", "position": [30, 0, 0], "children": [{"name": "somethingelse", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "events"}]}]},
  {"name": "Creature", "active": false},
  {"name": "helicopterrope", "position": [40, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
     {"type": "helicopterrescue", "Creature": "Creature"}]},
  {"name": "Visitor", "tag": "Player", "position": [0, 0, 50], "components": [{"type": "SphereCollider", "radius": 0.3},
     {"type": "RigidBody", "isKinematic": true, "useGravity": false}]}
]})";

// The events components carry no settings in the scene text; what tells their zones apart is the
// name of their object and its parent, which holds the clip. The zones stand 10 apart and reach 1
// to each side, so the visitor of radius 0.3 touches one at a time.
struct Events {
  TestWorld w{0.02f};
  GameObject* visitor = nullptr;
  Animation* shake = nullptr;
  Events() {
    // The physics step equals the frame length, so each frame brings one step and the frame counts
    // in visit are enough.
    w->time().fixedDeltaTime = 0.02f;
    EXPECT_TRUE(w.loadSceneText(kEventsScene)) << w.lastError();
    visitor = w->find("Visitor");
    shake = w->find("Main Camera")->getComponent<Animation>();
    w.frame();
  }
  // Into the zone at x and straight out again, one physics step each way.
  void visit(float x) {
    // The trip takes four frames, 0.08 seconds, which the timed tests have to count in.
    visitor->transform().setPosition({x, 0, 0});
    w.frames(2);
    visitor->transform().setPosition({x, 0, 50});
    w.frames(2);
  }
  // A destroyed object counts as not playing. One that exists must have an Animation, since that
  // pointer is used unchecked.
  bool playing(const char* object, const char* clip) {
    GameObject* o = w->find(object);
    return o && o->getComponent<Animation>()->isPlaying(clip);
  }
};

TEST(events, ACarExplosionShakesAtOnceAndTakesTheCarWithItAfterFiveSeconds) {
  Events e;
  e.visit(0);
  EXPECT_TRUE(e.playing("Car", "carexplosion"));
  EXPECT_TRUE(e.shake->isPlaying("CameraShake"));
  EXPECT_FLOAT_EQ(e.shake->state("CameraShake")->speed(), 5.0f);
  // A second entry within the five seconds shakes again and starts a second countdown, which the
  // first destruction ends with the zone.
  e.w.runFor(2.0);
  // Stopped by hand, so that a shake seen after the second visit can come from that entry alone.
  e.shake->stop();
  e.visit(0);
  EXPECT_TRUE(e.shake->isPlaying("CameraShake")) << "shaken again";
  // This run and the next bracket the end of the first countdown. The second began about two
  // seconds later, so it would run out within the three seconds at the end.
  e.w.runFor(2.6);
  ASSERT_NE(e.w->find("Car"), nullptr);
  e.w.runFor(0.2);
  EXPECT_EQ(e.w->find("Car"), nullptr);
  EXPECT_EQ(e.w->find("explosion1"), nullptr) << "the zone goes with its event object";
  e.w.runFor(3.0);  // the second countdown ended with its zone: nothing else is destroyed
  EXPECT_NE(e.w->find("Heli"), nullptr);
}

TEST(events, TheHelicopterFliesTenSecondsThenGoes) {
  Events e;
  e.visit(10);
  EXPECT_TRUE(e.playing("Heli", "Helicoptermovement"));
  EXPECT_FALSE(e.shake->isPlaying("CameraShake")) << "no shake for the helicopter";
  // With the visit this makes 9.88 seconds, and 10.18 after the next run, so the removal falls
  // around ten.
  e.w.runFor(9.8);
  EXPECT_NE(e.w->find("Heli"), nullptr);
  e.w.runFor(0.3);
  EXPECT_EQ(e.w->find("Heli"), nullptr);
}

TEST(events, TheSecondBlastShakesSlowlyAfterASecondAndRemovesOnlyItsZone) {
  Events e;
  e.visit(20);
  EXPECT_TRUE(e.playing("Barrel", "explosion2"));
  EXPECT_FALSE(e.shake->isPlaying("CameraShake"));
  // The shake is due a second after the entry, and this check comes at about 1.13 seconds.
  e.w.runFor(1.05);
  EXPECT_TRUE(e.shake->isPlaying("CameraShake"));
  EXPECT_FLOAT_EQ(e.shake->state("CameraShake")->speed(), 1.0f);
  // 1.13 plus 7.8 is 8.93 seconds, and the next run ends at 9.23, so the zone goes about nine
  // seconds after the entry, eight after the shake.
  e.w.runFor(7.8);
  EXPECT_NE(e.w->find("explosion2"), nullptr);
  e.w.runFor(0.3);
  EXPECT_EQ(e.w->find("explosion2"), nullptr);
  EXPECT_NE(e.w->find("Barrel"), nullptr) << "the event object stays";
}

TEST(events, OnlyThePlayerAndOnlyKnownZonesStartAnything) {
  Events e;
  e.visitor->setTag("Untagged");
  // The last position is the rope, so its check of the tag is covered as well.
  for (float x : {0.0f, 10.0f, 20.0f, 40.0f}) e.visit(x);
  EXPECT_FALSE(e.playing("Car", "carexplosion"));
  EXPECT_FALSE(e.playing("Heli", "Helicoptermovement"));
  EXPECT_FALSE(e.playing("Barrel", "explosion2"));
  EXPECT_FALSE(e.w->find("Creature")->activeSelf());
  e.visitor->setTag("Player");
  e.visit(30);
  // Ten seconds outlast the car's five and the second blast's nine, so a late removal or shake
  // would show.
  e.w.runFor(10.0);
  EXPECT_NE(e.w->find("somethingelse"), nullptr);
  EXPECT_FALSE(e.shake->isPlaying("CameraShake"));
}

TEST(helicopterrescue, TheRopeBringsTheCreatureThenIsGone) {
  Events e;
  // The visitor is set down in the zone and left there. The creature must be active after two
  // frames, 0.04 seconds, and the rope gone by about 0.16.
  e.visitor->transform().setPosition({40, 0, 0});
  e.w.frames(2);
  EXPECT_TRUE(e.w->find("Creature")->activeSelf());
  e.w.runFor(0.12);
  EXPECT_EQ(e.w->find("helicopterrope"), nullptr);
}

// The television intro: the player's cameras onto the set's screen, the rig away, then back.
struct TvScene {
  TestWorld w{0.02f};
  Camera* cam1 = nullptr;
  Camera* cam2 = nullptr;
  TvScene() {
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Player"}, {"name": "FpsCamera", "children": [
        {"name": "Cam1", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
        {"name": "Cam2", "components": [{"type": "Camera"}]}]},
      {"name": "Weapons"}, {"name": "Touch"},
      {"name": "TvCam", "components": [{"type": "Camera"}, {"type": "Animation", "clips": ["incamera"], "playAutomatically": false}]},
      {"name": "Intro", "active": false, "components": [{"type": "CameraRender", "Camera1": "FpsCamera/Cam1", "Camera2": "FpsCamera/Cam2",
         "CameraTV": "TvCam", "Player": "Player", "FpsCamera": "FpsCamera", "Weapons": "Weapons", "touchpanel": "Touch"}]},
      {"name": "Outro", "components": [{"type": "cameramovements", "Camera1": "FpsCamera/Cam1", "Camera2": "FpsCamera/Cam2",
         "CameraTV": "TvCam", "Player": "Player", "FpsCamera": "FpsCamera", "Weapons": "Weapons", "touchpanel": "Touch"}]}]})"))
        << w.lastError();
    cam1 = w->find("Cam1")->getComponent<Camera>();
    cam2 = w->find("Cam2")->getComponent<Camera>();
    auto tv = std::make_shared<RenderTexture>(256, 256);
    // The texture is handed over while Intro is still inactive, so it is in place when activation
    // points the cameras at it.
    w->find("Intro")->getComponent<CameraRender>()->materialtv = tv;
    w.frame();
  }
  // True when all three are active, so a false result proves no more than that one of them is off.
  // The touch panel is checked apart.
  bool rigShown() {
    return w->find("FpsCamera")->activeSelf() && w->find("Weapons")->activeSelf() && w->find("Player")->activeSelf();
  }
  // Reads the listener's own enabled flag, which is separate from whether its rig is active.
  bool listening() { return w->find("Cam1")->getComponent<AudioListener>()->enabled(); }
};

TEST(TvIntro, BeginsOnTheScreenAndEndsInThePlayersEyes) {
  TvScene s;
  s.w->find("Intro")->setActive(true);
  // No frame has run since the activation, so the cameras and the listener have to be switched
  // within setActive itself.
  EXPECT_NE(s.cam1->targetTexture, nullptr);
  EXPECT_EQ(s.cam1->targetTexture, s.cam2->targetTexture);
  EXPECT_FALSE(s.listening());
  EXPECT_TRUE(s.rigShown()) << "the rig waits a tenth of a second";
  s.w.runFor(0.12);
  EXPECT_FALSE(s.rigShown());
  EXPECT_FALSE(s.w->find("Touch")->activeSelf());

  s.w->find("Outro")->getComponent<cameramovements>()->OnCamera();
  EXPECT_TRUE(s.w->find("TvCam")->getComponent<Animation>()->isPlaying("incamera"));
  // The return is due one second after OnCamera: at 0.9 the rig is still away, at 1.05 it is back
  // and both cameras have lost their target texture.
  s.w.runFor(0.9);
  EXPECT_FALSE(s.rigShown());
  s.w.runFor(0.15);
  EXPECT_TRUE(s.rigShown());
  EXPECT_TRUE(s.w->find("Touch")->activeSelf());
  EXPECT_EQ(s.cam1->targetTexture, nullptr);
  EXPECT_EQ(s.cam2->targetTexture, nullptr);
  EXPECT_TRUE(s.listening());
  EXPECT_FALSE(s.w->find("TvCam")->activeSelf());
}

// Both waits run at once here: the intro puts the rig away at 0.1 seconds and the outro brings it
// back at 1. The samples at 0.5 and 1.1 show that the hiding still happens and does not undo the
// return.
TEST(TvIntro, EndingAtOnceStillEndsIt) {
  TvScene s;
  s.w->find("Intro")->setActive(true);
  s.w->find("Outro")->getComponent<cameramovements>()->OnCamera();
  s.w.runFor(0.5);
  EXPECT_FALSE(s.rigShown()) << "put away after a tenth of a second";
  s.w.runFor(0.6);
  EXPECT_TRUE(s.rigShown()) << "and back a second after the call";
}

TEST(activatenext, TheButtonTakesPressesASecondAfterItsLastAppearance) {
  TestWorld w(0.02f);
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Next", "active": false, "components": [
      {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "interactable": false}, {"type": "activatenext"}]}]})"))
      << w.lastError();
  GameObject* next = w->find("Next");
  Button* button = next->getComponent<Button>();
  next->setActive(true);
  w.runFor(0.5);
  next->setActive(false);  // the pending wait stops with it
  w.runFor(1.0);
  // A wait that kept running while the object was off would have ended by now, 1.5 seconds after
  // it began.
  EXPECT_FALSE(button->interactable);
  next->setActive(true);
  w.runFor(0.9);
  // A wait that had merely paused would have 0.5 plus 0.9 seconds behind it and have enabled the
  // button; a fresh one still has 0.1 to go.
  EXPECT_FALSE(button->interactable);
  w.runFor(0.15);
  EXPECT_TRUE(button->interactable);
}

}  // namespace
}  // namespace ah::test
