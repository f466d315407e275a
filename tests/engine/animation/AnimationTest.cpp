/*
 * Drives the Animation component through real frames and checks the pose it writes, the state of
 * its clips and its log messages. Most tests build a Door, whose clips turn a child named Hinge,
 * then step the world and read the hinge's yaw. Time moves only when frames are run, so expected
 * angles follow from the frame count, at 60 a second unless the world is given another step. Frame
 * tables add up: each row carries on from where the one before stopped. The last two tests load
 * scenes through the fixture instead.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/core/Content.h"
#include "tests/engine/animation/AnimationFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// Y rotation of a transform in (-180, 180].
float yaw(const Transform& t) {
  float y = t.localEulerAngles().y;
  // Brings angles just below a full turn next to zero, 350 becoming -10, so that comparisons near
  // 0 do not jump by 360.
  return y > 180 ? y - 360 : y;
}

// A one-second clip that turns the child called Hinge. Equal ends give a constant pose, which the
// blending tests use so that the angle depends on weights alone.
std::shared_ptr<AnimationClip> swing(const std::string& name, float from, float to,
                                     WrapMode wrap = WrapMode::Default,
                                     Interpolation mode = Interpolation::Smooth) {
  auto clip = std::make_shared<AnimationClip>(name);
  clip->addCurve("Hinge", AnimatedProperty::EulerY, AnimationCurve({{0, from}, {1, to}}, mode));
  clip->setWrapMode(wrap);
  return clip;
}

// A door whose hinge child the clips turn.
struct Door {
  // Automatic play is switched off so that a test can add clips and adjust their states before
  // anything starts.
  explicit Door(test::TestWorld& w) {
    GameObject& root = w.make("Door");
    hinge = &w.make("Hinge", &root).transform();
    anim = &root.addComponent<Animation>();
    anim->playAutomatically = false;
  }
  // Plain pointers to parts that the world holds; this one must not be used once its object has
  // been destroyed.
  Transform* hinge;
  Animation* anim;
};

TEST(Animation, DoorOpensEasedThenClampsAtItsEnd) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("Door_open", 0, 90, WrapMode::ClampForever));
  ASSERT_TRUE(d.anim->play("Door_open"));
  // Smooth keys: 90 * (3u^2 - 2u^3).
  const struct {
    int frames;  // at 60 frames a second, from the play
    float angle;
  } table[] = {{15, 14.0625f}, {15, 45}, {15, 75.9375f}, {15, 90}, {30, 90}};
  // The rows land on frames 15, 30, 45, 60 and 90 after the play, that is u = 0.25, 0.5, 0.75, 1
  // and 1.5.
  for (const auto& row : table) {
    w.frames(row.frames);
    EXPECT_NEAR(yaw(*d.hinge), row.angle, 1e-2f) << "at frame " << w->time().frameCount;
  }
  EXPECT_TRUE(d.anim->isPlaying("Door_open")) << "clamp-forever keeps playing";
  // Only the pose is clamped. The state's own time runs on, and 90 frames of a one-second clip
  // make 1.5.
  EXPECT_NEAR(d.anim->state("Door_open")->normalizedTime(), 1.5f, 1e-4f);
}

TEST(Animation, ReversedMidwayReturnsToZeroAndStops) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("Door_open", 0, 90, WrapMode::Once));
  d.anim->play("Door_open");
  w.frames(30);
  AnimationState& s = (*d.anim)["Door_open"];
  ASSERT_NEAR(s.normalizedTime(), 0.5f, 1e-4f);
  ASSERT_NEAR(yaw(*d.hinge), 45, 1e-2f);
  // Turn round where it is: the normalised time carries on from 0.5.
  s.setSpeed(-1);
  s.setNormalizedTime(s.normalizedTime());
  const struct {
    int frames;
    float angle;
    bool playing;
  } table[] = {{15, 14.0625f, true}, {14, 0.0771f, true}, {1, 0, false}, {30, 0, false}};
  // From 0.5 the first row goes back to 0.25, the second to one frame short of the start, and the
  // third reaches 0, where a Once clip played backwards ends.
  for (const auto& row : table) {
    w.frames(row.frames);
    EXPECT_NEAR(yaw(*d.hinge), row.angle, 1e-2f) << "at frame " << w->time().frameCount;
    EXPECT_EQ(d.anim->isPlaying("Door_open"), row.playing) << "at frame " << w->time().frameCount;
  }
  EXPECT_FLOAT_EQ(s.time(), 0);
}

TEST(Animation, OnceStopsOnItsEndPoseEvenBetweenFrames) {
  // 0.3 s frames never land on the clip's end at 1 s.
  test::TestWorld w(0.3f);
  Door d(w);
  d.anim->addClip(swing("Door_open", 0, 90, WrapMode::Once));
  d.anim->play("Door_open");
  w.frames(3);
  EXPECT_TRUE(d.anim->isPlaying());
  // Three frames reach 0.9 s, where the eased angle is 90 * 0.972 = 87.5.
  EXPECT_LT(yaw(*d.hinge), 89);
  // The fourth frame would be at 1.2 s, past the end; the pose still has to be the one at 1 s
  // exactly.
  w.frame();
  EXPECT_FALSE(d.anim->isPlaying());
  EXPECT_NEAR(yaw(*d.hinge), 90, 1e-3f) << "the end pose, sampled before stopping";
  EXPECT_FLOAT_EQ(d.anim->state("Door_open")->time(), 0) << "a finished state is rewound";
  // Stopped: the pose is no longer written, so code may move the hinge.
  d.hinge->setLocalEulerAngles({0, 10, 0});
  w.frames(3);
  EXPECT_NEAR(yaw(*d.hinge), 10, 1e-3f);
}

// The keys are linear over one second, so the angle is 90 times the wrapped time. At 1.25 s a loop
// is back at 0.25, giving 22.5, while ping-pong is on its way down at 0.75, giving 67.5.
TEST(Animation, WrapModesPlaceTheTime) {
  const struct {
    WrapMode wrap;
    double seconds;
    float angle;
  } table[] = {
      {WrapMode::Loop, 0.25, 22.5f},     {WrapMode::Loop, 1.25, 22.5f},
      {WrapMode::PingPong, 0.25, 22.5f}, {WrapMode::PingPong, 1.25, 67.5f},
      {WrapMode::PingPong, 2.25, 22.5f}, {WrapMode::ClampForever, 1.25, 90},
  };
  for (const auto& row : table) {
    test::TestWorld w(0.05f);
    Door d(w);
    d.anim->addClip(swing("s", 0, 90, row.wrap, Interpolation::Linear));
    d.anim->play("s");
    w.runFor(row.seconds);
    EXPECT_NEAR(yaw(*d.hinge), row.angle, 1e-2f)
        << enumNames(row.wrap)[static_cast<int>(row.wrap)] << " at " << row.seconds;
    EXPECT_TRUE(d.anim->isPlaying());
  }
}

// A mode of Default passes the question on. Each run lasts 1.25 s, longer than the clip, so
// whether it still plays tells which mode was in force.
TEST(Animation, DefaultWrapFallsBackToClipThenComponentThenOnce) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("plain", 0, 90));
  d.anim->addClip(swing("looped", 0, 90, WrapMode::Loop));
  d.anim->play("plain");
  w.runFor(1.25);
  EXPECT_FALSE(d.anim->isPlaying("plain")) << "nothing says otherwise: once";
  // Neither the state nor the clip of "plain" names a mode, so the component's now decides.
  d.anim->wrapMode = WrapMode::PingPong;
  d.anim->play("plain");
  w.runFor(1.25);
  EXPECT_TRUE(d.anim->isPlaying("plain")) << "the component's ping-pong";
  d.anim->state("looped")->setWrapMode(WrapMode::Once);
  d.anim->play("looped");
  w.runFor(1.25);
  EXPECT_FALSE(d.anim->isPlaying("looped")) << "the state's own mode beats the clip's";
}

TEST(Animation, CrossFadeMovesWeightsLinearly) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("shut", 0, 0, WrapMode::Loop));
  d.anim->addClip(swing("open", 90, 90, WrapMode::Loop));
  d.anim->play("shut");
  // One frame lets the shut clip pose the hinge before the fade starts from it.
  w.frame();
  ASSERT_TRUE(d.anim->crossFade("open", 0.5f));
  AnimationState& shut = *d.anim->state("shut");
  AnimationState& open = *d.anim->state("open");
  const struct {
    int frames;
    float openWeight;
  } table[] = {{6, 0.2f}, {9, 0.5f}, {9, 0.8f}, {6, 1.0f}};
  // The fade takes 30 frames and the rows stop at 6, 15, 24 and 30 of them, so the weight is the
  // frame count over 30. The two weights add up to 1 all the way.
  for (const auto& row : table) {
    w.frames(row.frames);
    EXPECT_NEAR(open.weight(), row.openWeight, 1e-3f) << "frame " << w->time().frameCount;
    EXPECT_NEAR(shut.weight(), 1 - row.openWeight, 1e-3f) << "frame " << w->time().frameCount;
    if (row.openWeight == 0.5f) {
      EXPECT_NEAR(yaw(*d.hinge), 45, 1e-2f) << "an even blend";
    }
  }
  EXPECT_FALSE(shut.enabled()) << "faded out, so stopped";
  EXPECT_TRUE(open.enabled());
  EXPECT_NEAR(yaw(*d.hinge), 90, 1e-3f);
}

TEST(Animation, CrossFadeFromRestEasesFromThePoseItFound) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("open", 90, 90, WrapMode::Loop));
  // Nothing else is playing, so there is no other clip to take the rest of the weight.
  d.anim->crossFade("open", 0.5f);
  // The remainder of the weight keeps the pose found when the fade began, so halfway through
  // the fade the door is halfway round.
  w.frames(15);
  EXPECT_NEAR(yaw(*d.hinge), 45, 1e-2f);
  w.frames(15);
  EXPECT_NEAR(yaw(*d.hinge), 90, 1e-3f);
}

TEST(Animation, PlayStopsTheSameLayerOrEverything) {
  test::TestWorld w;
  Door d(w);
  for (const char* n : {"a", "b", "top"}) d.anim->addClip(swing(n, 0, 90, WrapMode::Loop));
  // States share one layer unless moved, so "a" and "b" compete with each other and "top" does
  // not.
  d.anim->state("top")->setLayer(1);
  d.anim->play("a");
  d.anim->play("top");
  EXPECT_TRUE(d.anim->isPlaying("a")) << "another layer is left alone";
  d.anim->play("b");
  EXPECT_FALSE(d.anim->isPlaying("a"));
  EXPECT_TRUE(d.anim->isPlaying("top"));
  // StopAll reaches across layers, where the plain play above left "top" running.
  d.anim->play("a", PlayMode::StopAll);
  EXPECT_FALSE(d.anim->isPlaying("b"));
  EXPECT_FALSE(d.anim->isPlaying("top"));
  EXPECT_FALSE(d.anim->play("nothing"));
  EXPECT_TRUE(Log::contains("animation on \"Door\": cannot play \"nothing\": no such state",
                            LogLevel::Warning));
}

TEST(Animation, HigherLayerOverridesTheLowerOne) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("base", 0, 0, WrapMode::Loop));
  d.anim->addClip(swing("top", 90, 90, WrapMode::Loop));
  d.anim->state("top")->setLayer(1);
  d.anim->play("base");
  d.anim->play("top");
  w.frame();
  EXPECT_NEAR(yaw(*d.hinge), 90, 1e-3f);
  // The top layer takes half and leaves half to the base: 0.5 * 90 + 0.5 * 0 = 45.
  d.anim->state("top")->setWeight(0.5f);
  w.frame();
  EXPECT_NEAR(yaw(*d.hinge), 45, 1e-2f) << "the lower layer takes what is left";
}

TEST(Animation, ActiveCurveTogglesAChild) {
  test::TestWorld w(0.05f);
  GameObject& root = w.make("Lamp");
  GameObject& glow = w.make("Glow", &root);
  auto clip = std::make_shared<AnimationClip>("blink");
  clip->addCurve("Glow", AnimatedProperty::Active,
                 AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}}, Interpolation::Step));
  clip->setWrapMode(WrapMode::Loop);
  auto& anim = root.addComponent<Animation>();
  // Automatic play is left on here, so setting the clip is enough to start it.
  anim.clip = clip;
  w.frame();
  EXPECT_FALSE(glow.activeSelf()) << "played automatically from 0";
  const struct {
    int frames;
    bool active;
  } table[] = {{9, false}, {1, true}, {9, true}, {1, false}, {10, true}};
  // The first frame showed time 0, so these rows end at 0.45, 0.5, 0.95, 1.0 and 1.5 s. The step
  // curve turns on at 0.5, wraps to off at 1.0 and is on again half a second later.
  for (const auto& row : table) {
    w.frames(row.frames);
    EXPECT_EQ(glow.activeSelf(), row.active) << "at " << w->time().time << " s";
  }
}

TEST(Animation, TimeScaleZeroAndDisablingFreeze) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("Door_open", 0, 90, WrapMode::Once, Interpolation::Linear));
  d.anim->play("Door_open");
  w.frames(15);
  AnimationState& s = *d.anim->state("Door_open");
  ASSERT_NEAR(s.time(), 0.25f, 1e-4f);
  // No scaled time passes, so the clip stays at 0.25 s however many frames run.
  w->time().timeScale = 0;
  w.frames(30);
  EXPECT_NEAR(s.time(), 0.25f, 1e-4f);
  EXPECT_NEAR(yaw(*d.hinge), 22.5f, 1e-2f);
  w->time().timeScale = 1;
  d.anim->setEnabled(false);
  w.frames(30);
  EXPECT_NEAR(s.time(), 0.25f, 1e-4f) << "disabled: times freeze";
  // Disabling pauses the component without stopping its states; stopping would have rewound them.
  EXPECT_TRUE(d.anim->isPlaying());
  d.anim->setEnabled(true);
  w.frames(15);
  // Of the 75 frames run so far only the first and last 15 count: 30 / 60 = 0.5 s.
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f) << "resumes where it was, not restarted";
  EXPECT_NEAR(yaw(*d.hinge), 45, 1e-2f);
  s.setSpeed(0);
  w.frames(10);
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f) << "speed 0 holds";
}

TEST(Animation, RewindStopAndMissingStates) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("Door_open", 0, 90, WrapMode::Loop));
  d.anim->play("Door_open");
  w.frames(20);
  // Rewinding touches the time alone and the state keeps playing, whereas stop() below does both.
  d.anim->rewind("Door_open");
  EXPECT_FLOAT_EQ((*d.anim)["Door_open"].time(), 0);
  EXPECT_TRUE(d.anim->isPlaying("Door_open"));
  w.frames(6);
  d.anim->stop();
  EXPECT_FALSE(d.anim->isPlaying());
  EXPECT_FLOAT_EQ((*d.anim)["Door_open"].time(), 0) << "stopping rewinds";
  EXPECT_TRUE(d.anim->has("Door_open"));
  EXPECT_FALSE(d.anim->has("Door_locked"));
  EXPECT_EQ(d.anim->state("Door_locked"), nullptr);
  // state() answers a miss with null, but this operator returns a reference. It logs an error and
  // gives back an object that takes the write, while the component's states stay as they were.
  AnimationState& ghost = (*d.anim)["Door_locked"];
  ghost.setSpeed(-1);
  EXPECT_TRUE(Log::contains("animation on \"Door\" has no state \"Door_locked\"", LogLevel::Error));
  EXPECT_FALSE(d.anim->has("Door_locked")) << "a miss adds no state";
}

TEST(Animation, DestroyedChildIsSkippedThenRebound) {
  test::TestWorld w;
  Door d(w);
  d.anim->addClip(swing("Door_open", 0, 90, WrapMode::Loop));
  d.anim->play("Door_open");
  w.frame();
  // From here d.hinge points at a destroyed object, so the rest of the test reads the new hinge.
  w->destroyImmediate(d.hinge->gameObject());
  w.frames(3);
  EXPECT_TRUE(d.anim->isPlaying());
  // A new hinge of the same name is found when the clip is played again.
  Transform& fresh = w.make("Hinge", &d.anim->gameObject()).transform();
  // Stopping puts the time back to 0, so the 30 frames after the new play end at 0.5 s and 45
  // degrees.
  d.anim->stop();
  d.anim->play("Door_open");
  w.frames(30);
  EXPECT_NEAR(yaw(fresh), 45, 1e-2f);
}

using AnimationScenes = test::AnimationFilesTest;

TEST_F(AnimationScenes, SceneClipPlaysAutomatically) {
  // Both files hold a clip named Door_open, one of them in a sub-folder, so the two compete for a
  // single state.
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "Door", "components": [{"type": "Animation", "clip": "Door_open",
                                     "clips": ["lockers/Door_open"]}],
     "children": [{"name": "Hinge"}, {"name": "Leaf"}]}]})"))
      << w.lastError();
  GameObject* door = w->find("Door");
  auto* anim = door->getComponent<Animation>();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->has("Door_open"));
  EXPECT_EQ(anim->states().size(), 1u) << "one state per name: the default clip wins";
  // One frame more than the clip's 60, since an automatic play spends its first frame at time 0.
  w.frames(61);
  EXPECT_NEAR(yaw(*door->transform().find("Hinge")), 90, 1e-3f);
  EXPECT_FALSE(anim->isPlaying()) << "the clip file says Once";
  EXPECT_EQ(test::TestWorld::field(*anim, "clip"), "Door_open");
}

// A clip that cannot be read fails the whole scene load, and the clip's own error is passed on
// with its file and place.
TEST_F(AnimationScenes, DamagedClipRefusesTheScene) {
  EXPECT_FALSE(w.loadSceneText(R"({"objects": [
    {"name": "Door", "components": [{"type": "Animation", "clips": ["damaged"]}]}]})"));
  EXPECT_NE(w.lastError().find("animations/damaged.json: /curves/0/keys/1/0"), std::string::npos)
      << w.lastError();
}

}  // namespace
}  // namespace ah
