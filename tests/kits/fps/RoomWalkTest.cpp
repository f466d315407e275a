/*
 * Scripted keys, mouse buttons and touches drive a player through the kit room; frames are then
 * run and the feet, stance, surface calls, health or camera are read back. A typical test places
 * the player, presses a key, runs simulated time, releases the key and lets the player settle
 * before it measures. Input and most state changes take effect in a frame, so a check placed
 * straight after a press would still see the old state. Yaw 0 faces +Z, which is why W raises z
 * throughout. Limits are mostly taken from the walker's own fields, so retuning a speed or height
 * need not break them.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "tests/kits/common/KitTestSupport.h"
#include "tests/kits/fps/KitRoom.h"

namespace ah {

// Notes the game's ground rule calls.
class SurfaceProbe : public Behaviour, public GroundTagListener {
  AH_COMPONENT(SurfaceProbe, Behaviour)

 public:
  std::vector<std::pair<GroundSurface, std::string>> calls;
  // Calls are kept in arrival order: back() is the latest ruling, and a growing size shows that a
  // new one was made.
  void onGroundSurface(Walker&, GroundSurface s, const std::string& tag) override { calls.emplace_back(s, tag); }
};
void SurfaceProbe::reflect(TypeBuilder<SurfaceProbe>&) {}
AH_REGISTER_COMPONENT(SurfaceProbe);

namespace {

using test::KitRoom;

TEST(KitRoomWalk, ClimbsStairsAndTheRampWithoutSticking) {
  struct Case {
    const char* what;
    Vec3 start;
    // Height of the feet once on top, which for the stairs is eight steps of 0.2 m.
    float topY;
    // How far along z the feet must get to count as having reached the top.
    float minZ;
  };
  const Case cases[] = {
      {"stairs of 0.2 m steps", {9, 0, -1.5f}, 1.6f, 3.5f},
      {"20 degree ramp", {-8, 0, -1.5f}, 1.9f, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitRoom room;
    room.place(c.start);
    room.press(Key::W);
    // Stops as soon as the feet pass minZ, so the player is not carried far beyond the top. The
    // cap of 240 frames is 4 s at 60 frames a second, and a player who sticks runs into it and
    // fails the z check below.
    for (int i = 0; i < 240 && room.feet().z < c.minZ; ++i) room.w.frame();
    room.release(Key::W);
    room.w.runFor(0.5);
    EXPECT_GE(room.feet().z, c.minZ);
    // The tolerance is well under one 0.2 m step, so ending a step short at 1.4 m fails.
    EXPECT_NEAR(room.feet().y, c.topY, 0.06f);
    EXPECT_TRUE(room.walker().grounded);
  }
}

TEST(KitRoomWalk, StandsStillOnTheRampWithoutSliding) {
  KitRoom room;
  room.place({-8, 0, -1.5f});
  room.press(Key::W);
  room.w.runFor(0.9);
  room.release(Key::W);
  // Lets the walk die out before the reference position is taken; otherwise the last bit of
  // braking would count as sliding.
  room.w.runFor(0.3);
  const Vec3 halt = room.feet();
  EXPECT_GT(halt.y, 0.3f);  // part way up
  room.w.runFor(2.0);
  EXPECT_LT(glm::distance(halt, room.feet()), 0.01f);
}

TEST(KitRoomWalk, CrouchesUnderTheLowCeilingAndRefusesToStand) {
  KitRoom room;
  room.place({0, 0, -0.5f});
  // Standing, the crawl space's ceiling stops the player at its mouth.
  room.press(Key::W);
  room.w.runFor(1.5);
  EXPECT_LT(room.feet().z, 1.1f);
  room.release(Key::W);
  // C toggles the crouch: nothing is held afterwards, and the stance must last through the walk
  // that follows.
  room.tap(Key::C);
  room.w.runFor(0.5);
  EXPECT_TRUE(room.walker().crouched);
  EXPECT_TRUE(room.obj("FpsRig/Player/Crouched").activeSelf());
  EXPECT_FALSE(room.obj("FpsRig/Player/Standing").activeSelf());
  room.press(Key::W);
  room.w.runFor(1.0);
  room.release(Key::W);
  room.w.runFor(0.2);
  EXPECT_GT(room.feet().z, 2.0f);  // inside
  // This press asks to stand. The ceiling must turn it down and leave the crouch as it was.
  room.tap(Key::C);
  room.w.runFor(0.5);
  EXPECT_TRUE(room.walker().crouched) << "stood up under a 1.3 m ceiling";
  EXPECT_LT(room.walker().currentHeight(), 1.3f);
  // Out in the open it stands again.
  room.press(Key::W);
  room.w.runFor(2.0);
  room.release(Key::W);
  // The refused press must not have stayed pending. Had the player risen by itself on leaving the
  // crawl space, this tap would crouch it again and the checks below would fail.
  room.tap(Key::C);
  room.w.runFor(0.5);
  EXPECT_FALSE(room.walker().crouched);
  EXPECT_NEAR(room.walker().currentHeight(), room.walker().standingHeight, 1e-3f);
}

TEST(KitRoomWalk, ProneCrawlsWithoutZoomAndRisesOnlyWhereItFits) {
  KitRoom room;
  room.place({0, 0, -0.5f});
  // Aiming needs a weapon that can zoom, and the zoom checks further down rely on this one being
  // in hand.
  room.draw(2);  // the M1911 aims
  Walker& w = room.walker();
  auto& cam = *room.obj("FpsRig/FpsCamera/Main Camera").getComponent<CameraController>();
  room.tap(Key::Z);
  room.w.runFor(1.0);
  ASSERT_TRUE(w.prone);
  EXPECT_FALSE(w.crouched);
  EXPECT_NEAR(w.currentHeight(), w.proneHeight, 1e-3f);
  // The eye is measured from the feet, so the result does not depend on the floor's height.
  EXPECT_NEAR(cam.eyePosition().y - room.feet().y, cam.proneEyeHeight, 0.05f);
  // Prone has no object of its own here: it shows the Crouched one, although the crouched flag is
  // false.
  EXPECT_TRUE(room.obj("FpsRig/Player/Crouched").activeSelf());
  EXPECT_FALSE(room.obj("FpsRig/Player/Standing").activeSelf());

  // Lying still the player may aim; crawling drops the aim and keeps it off.
  room.mouseDown(1);
  room.w.runFor(0.5);
  EXPECT_TRUE(room.aiming().zoomed);
  room.press(Key::W);
  room.press(Key::LeftShift);  // no sprinting out of a crawl
  room.w.runFor(1.0);
  EXPECT_TRUE(w.proneMoving);
  EXPECT_FALSE(w.sprinting);
  EXPECT_FALSE(room.aiming().zoomed);
  // Vertical velocity is left out, so that only the crawl along the floor is compared with
  // proneSpeed.
  const float speed = glm::length(Vec2(w.velocity().x, w.velocity().z));
  EXPECT_NEAR(speed, w.proneSpeed, 0.1f);
  room.mouseUp(1);
  room.release(Key::LeftShift);

  // Under the crawl space's 1.3 m ceiling it cannot stand, though a crouch fits.
  for (int i = 0; i < 600 && room.feet().z < 2.5f; ++i) room.w.frame();
  room.release(Key::W);
  room.w.runFor(0.2);
  ASSERT_GT(room.feet().z, 2.5f);
  EXPECT_FALSE(w.proneMoving);
  room.tap(Key::Z);
  room.w.runFor(0.5);
  EXPECT_TRUE(w.prone) << "stood up under a 1.3 m ceiling";
  EXPECT_LT(w.currentHeight(), 1.3f);
  // Going from prone to crouched raises the player part of the way, which this ceiling still
  // permits. The prone flag must clear as the crouched one sets.
  room.tap(Key::C);
  room.w.runFor(0.5);
  EXPECT_FALSE(w.prone);
  EXPECT_TRUE(w.crouched);
  EXPECT_NEAR(w.currentHeight(), w.crouchHeight, 1e-3f);
  room.tap(Key::Z);
  room.w.runFor(0.5);
  EXPECT_TRUE(w.prone);
  EXPECT_FALSE(w.crouched) << "one stance at a time";

  // Out in the open the prone press stands the player up.
  room.press(Key::W);
  for (int i = 0; i < 900 && room.feet().z < 6.0f; ++i) room.w.frame();
  room.release(Key::W);
  // An assert, because under the ceiling the stand-up checks below would fail for the wrong
  // reason.
  ASSERT_GT(room.feet().z, 6.0f);
  room.tap(Key::Z);
  room.w.runFor(1.0);
  EXPECT_FALSE(w.prone);
  EXPECT_FALSE(w.crouched);
  EXPECT_NEAR(w.currentHeight(), w.standingHeight, 1e-3f);
  EXPECT_TRUE(room.obj("FpsRig/Player/Standing").activeSelf());
}

TEST(KitRoomWalk, ProneIsRefusedOnTheLadderAndAfloat) {
  struct Case {
    const char* where;
    Vec3 at;
    // A pointer to the flag that must be set before Z is pressed, which lets one loop check
    // climbing in the first row and swimming in the second.
    bool Walker::*state;
  };
  const Case cases[] = {{"at the ladder", {4, 0, 11.4f}, &Walker::climbing},
                        {"in the pool", {-11, -2.45f, 8}, &Walker::swimming}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    KitRoom room;
    room.place(c.at);
    room.w.runFor(0.2);
    ASSERT_TRUE(room.walker().*c.state);
    room.tap(Key::Z);
    room.w.runFor(0.3);
    EXPECT_FALSE(room.walker().prone);
    // Checks the body as well as the flag: the height must not have dropped even to a crouch.
    EXPECT_GT(room.walker().currentHeight(), room.walker().crouchHeight);
  }
}

TEST(KitRoomWalk, SprintIsFasterAndRecordsWhenItStopped) {
  KitRoom room;
  room.place({0, 0, -12});
  room.press(Key::W);
  room.press(Key::LeftShift);
  room.w.runFor(1.0);
  EXPECT_TRUE(room.walker().sprinting);
  const float speed = glm::length(Vec2(room.walker().velocity().x, room.walker().velocity().z));
  EXPECT_NEAR(speed, room.walker().sprintSpeed, 0.3f);
  room.release(Key::LeftShift);
  room.w.frame();
  // The release is handled in the frame just run, so this time may differ from the recorded one by
  // a frame, which is the tolerance used below.
  const double stopped = Time::time();
  room.w.frame();
  EXPECT_FALSE(room.walker().sprinting);
  EXPECT_NEAR(room.walker().sprintStopTime, stopped, 1.0 / 60 + 1e-6);
  // cancelSprint ends a held sprint, once, and is used up.
  room.press(Key::LeftShift);
  room.w.runFor(0.3);
  ASSERT_TRUE(room.walker().sprinting);
  // W and Shift both stay down here, so the flag alone has to end the sprint. The walker clears it
  // again while handling it.
  room.walker().cancelSprint = true;
  room.w.frame();
  EXPECT_FALSE(room.walker().sprinting);
  EXPECT_FALSE(room.walker().cancelSprint);
}

TEST(KitRoomWalk, LandingClipAndGroundRuleByTag) {
  struct Case {
    const char* pad;
    Vec3 at;
    GroundSurface surface;
    const char* tag;
    const char* clip;
  };
  const Case cases[] = {
      {"Water", {8, 1.5f, -8}, GroundSurface::Water, "Water", "land_water"},
      {"Dirt", {-8, 1.5f, -8}, GroundSurface::Dirt, "Dirt", "land_dirt"},
      {"Wood", {0, 1.5f, -8}, GroundSurface::Wood, "Wood", "land_wood"},
      {"Metal", {-4, 1.5f, -8}, GroundSurface::Metal, "Metal", "land_metal"},
      {"Stone", {4, 1.5f, -8}, GroundSurface::Stone, "Stone", "land_stone"},
      {"untagged concrete lands on dirt", {0, 1.5f, -4}, GroundSurface::Other, "Untagged", "land_dirt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    KitRoom room;
    // Added before the player is placed above the pad, so the ruling made on landing is caught.
    auto& probe = room.player().addComponent<SurfaceProbe>();
    room.place(c.at);
    room.w.runFor(0.6);
    ASSERT_TRUE(room.walker().grounded);
    ASSERT_TRUE(room.walker().landingSound);
    EXPECT_EQ(room.walker().landingSound->name(), c.clip);
    ASSERT_FALSE(probe.calls.empty());
    // Compares the latest call, since earlier ones could come from wherever the player stood
    // before.
    EXPECT_EQ(probe.calls.back().first, c.surface);
    EXPECT_EQ(probe.calls.back().second, c.tag);
  }
}

TEST(KitRoomWalk, GroundRuleHoldsStillInTheAirAndWithoutItsClip) {
  KitRoom room;
  auto& probe = room.player().addComponent<SurfaceProbe>();
  room.place({-4, 0.05f, -8});  // the metal pad
  room.w.runFor(0.3);
  ASSERT_FALSE(probe.calls.empty());
  // A jump keeps the last ruling: no call while in the air.
  room.tap(Key::Space);
  room.w.runFor(0.1);
  ASSERT_FALSE(room.walker().grounded);
  // Counted once the player is known to be off the ground, so calls made before take-off do not
  // matter.
  const size_t before = probe.calls.size();
  room.w.runFor(0.2);
  EXPECT_EQ(probe.calls.size(), before);
  room.w.runFor(1.0);
  EXPECT_GT(probe.calls.size(), before);  // back on the ground
  // A row whose clip is missing changes neither the sound nor the game's flags.
  room.obj("FpsRig/Player/Feet").getComponent<Footsteps>()->woodLanding.reset();
  room.place({0, 0.05f, -8});  // the wood pad
  // Taken after the move, so any growth from here on would be a ruling made for the wood pad.
  const size_t onWood = probe.calls.size();
  room.w.runFor(0.5);
  EXPECT_EQ(probe.calls.size(), onWood);
  // The clip from the metal pad is still set, which shows the row was skipped as a whole and not
  // replaced by a fallback.
  EXPECT_EQ(room.walker().landingSound->name(), "land_metal");
}

TEST(KitRoomWalk, ClimbsTheLadderOntoTheTower) {
  KitRoom room;
  // Half a metre short of where the other ladder tests start, so the player has to walk into the
  // ladder to begin climbing.
  room.place({4, 0, 10.9f});
  room.press(Key::W);
  room.w.runFor(0.3);
  EXPECT_TRUE(room.walker().climbing);
  // W stays down past the top, so the same key press carries the player off the ladder and onto
  // the tower.
  room.w.runFor(2.5);
  room.release(Key::W);
  room.w.runFor(0.5);
  EXPECT_NEAR(room.feet().y, 3.0f, 0.06f);
  EXPECT_FALSE(room.walker().climbing);
}

TEST(KitRoomWalk, BacksAwayFromTheFootOfTheLadder) {
  KitRoom room;
  room.place({4, 0, 11.4f});
  room.w.runFor(0.2);
  ASSERT_TRUE(room.walker().climbing);
  // At the foot there is nothing left to climb down, so S has to move the player off the ladder.
  // It must cover more than 2.4 m, from z 11.4 to below 9.0, and end on the floor.
  room.press(Key::S);
  room.w.runFor(1.0);
  room.release(Key::S);
  room.w.runFor(0.2);
  EXPECT_LT(room.feet().z, 9.0f);
  EXPECT_NEAR(room.feet().y, 0.0f, 0.05f);
  EXPECT_FALSE(room.walker().climbing);
}

TEST(KitRoomWalk, FallDamageGrowsWithTheDrop) {
  struct Case {
    float height;
    float expectedDamage;
  };
  // This room is never run; it only supplies the walker's default damage settings for the table.
  KitRoom probe;
  const float k = probe.walker().fallDamageMultiplier, threshold = probe.walker().fallDamageThreshold;
  // Past the threshold the whole drop counts, not just the part above it: 4.5 m costs 4.5 * k.
  const Case cases[] = {{2.0f, 0.0f}, {4.5f, 4.5f * k}, {6.0f, 6.0f * k}};
  ASSERT_LT(2.0f, threshold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    KitRoom room;
    room.place({0, c.height, -4});
    room.w.runFor(2.0);
    // The tolerance is what half a metre of drop costs, enough to absorb small differences in the
    // measured fall.
    EXPECT_NEAR(room.vitals().hitPoints, 100.0f - c.expectedDamage, 0.5f * k);
  }
}

TEST(KitRoomWalk, HoldsBreathUnderWaterThenDrowns) {
  KitRoom room;
  // Short values make drowning happen within a few seconds of simulated time.
  room.walker().breathSeconds = 2.0f;
  room.walker().drownDamage = 10.0f;
  room.walker().drownInterval = 1.0f;
  room.place({-11, -2.45f, 8});
  room.w.runFor(0.2);
  EXPECT_TRUE(room.walker().inWater);
  EXPECT_TRUE(room.walker().swimming);
  // Hold it down on the bottom: sinking is what a player does holding no key up.
  room.walker().Teleport({-11, -2.45f, 8});
  room.w.frame();
  EXPECT_TRUE(room.walker().holdingBreath);
  EXPECT_FALSE(room.walker().drowning);
  // Two hits of 10 fit into these 200 frames, near 2 s and near 3 s; a third would be due near 4
  // s.
  for (int i = 0; i < 200; ++i) {
    // Repeated before each frame, because a single teleport would let the player float up and
    // breathe.
    room.walker().Teleport({-11, -2.45f, 8});
    room.w.frame();
  }
  EXPECT_TRUE(room.walker().drowning);
  // 3.33 s under: breath for 2 s, then a hit at once and one a second.
  EXPECT_NEAR(room.vitals().hitPoints, 100.0f - 20.0f, 0.01f);
  // Floats back up when left alone and breathes again.
  room.w.runFor(4.0);
  EXPECT_FALSE(room.walker().holdingBreath);
  EXPECT_FALSE(room.walker().drowning);
}

TEST(KitRoomWalk, TouchStickWalksAndTheLookAreaTurns) {
  KitRoom room;
  room.place({0, 0, -12});
  using T = InputEvent::Type;
  // A thumb on the stick pushed fully up, another dragging across the look area.
  room.script->add(Time::frameCount() + 1, InputEvent::touch(T::TouchBegan, 1, {200, 500}));
  // Screen y grows downwards, so going from 500 to 380 pushes the stick up by 120.
  room.script->add(Time::frameCount() + 2, InputEvent::touch(T::TouchMoved, 1, {200, 380}));
  room.script->add(Time::frameCount() + 1, InputEvent::touch(T::TouchBegan, 2, {900, 300}));
  room.script->add(Time::frameCount() + 2, InputEvent::touch(T::TouchMoved, 2, {1000, 300}));
  room.w.runFor(1.0);
  // Asks for 60 percent of a full second's walk, leaving room for the delayed touch and for
  // getting up to speed.
  EXPECT_GT(room.feet().z, -12.0f + 0.6f * room.walker().walkSpeed);
  EXPECT_GT(room.look().yaw, 1.0f);  // dragged right: turned right
  room.script->add(Time::frameCount() + 1, InputEvent::touch(T::TouchEnded, 1, {200, 380}));
  room.script->add(Time::frameCount() + 1, InputEvent::touch(T::TouchEnded, 2, {1000, 300}));
  room.w.runFor(0.5);
  const Vec3 at = room.feet();
  room.w.runFor(0.5);
  EXPECT_LT(glm::distance(at, room.feet()), 1e-3f);
}

TEST(KitRoomWalk, HeadBobCanBeSwitchedOff) {
  struct Case {
    const char* what;
    bool field;
    int stored;  // -1: no stored switch
    // Bob is expected only when neither switch says no: the stored 0 overrides a controller set to
    // true.
    bool bob;
  };
  const Case cases[] = {{"on", true, -1, true}, {"off on the controller", false, -1, false},
                        {"off in the stored settings", true, 0, false}, {"on in both", true, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool bob = c.bob;
    KitRoom room;
    room.obj("FpsRig/FpsCamera/Main Camera").getComponent<CameraController>()->headBob = c.field;
    if (c.stored >= 0) prefs().setInt("settings.headBob", c.stored);
    room.place({0, 0, -12});
    room.press(Key::W);
    room.w.runFor(0.5);
    // Starting from impossible extremes makes the first sample set both ends of the range.
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 60; ++i) {
      room.w.frame();
      // Taking the feet's height away leaves just the bob, sampled over 60 frames of steady
      // walking.
      const float eye = room.obj("FpsRig/FpsCamera").transform().position().y - room.feet().y;
      low = std::min(low, eye);
      high = std::max(high, eye);
    }
    if (bob)
      EXPECT_GT(high - low, 0.02f);
    else
      EXPECT_LT(high - low, 1e-4f);
  }
}

TEST(KitRoomWalk, CameraShakeAndHitKicksMoveTheViewWithoutBeingSnappedBack) {
  KitRoom room;
  GameObject& cam = room.obj("FpsRig/FpsCamera/Main Camera");
  const Quat rest = cam.transform().localRotation();
  auto* anim = cam.getComponent<Animation>();
  ASSERT_NE(anim, nullptr);
  ASSERT_TRUE(anim->play("CameraShake"));
  float most = 0.0f;
  for (int i = 0; i < 30; ++i) {
    room.w.frame();
    // The largest angle is kept, since a shake can pass close to the rest pose in any single
    // frame.
    most = std::max(most, test::degreesBetween(cam.transform().localRotation(), rest));
  }
  EXPECT_GT(most, 1.0f);  // the clip's pose reached the screen
  room.w.runFor(0.5);
  EXPECT_LT(test::degreesBetween(cam.transform().localRotation(), rest), 0.1f);
  // A hit kick: seen in its frame, then eased back over a fraction of a second.
  cam.transform().setLocalRotation(rest * quatFromEuler({-4.0f, 3.0f, 0.0f}));
  room.w.frame();
  EXPECT_GT(test::degreesBetween(cam.transform().localRotation(), rest), 3.0f);
  room.w.runFor(1.5);
  EXPECT_LT(test::degreesBetween(cam.transform().localRotation(), rest), 0.1f);
}

TEST(KitRoomWalk, InputControllerDisabledStopsThePlayer) {
  KitRoom room;
  room.place({0, 0, -12});
  room.press(Key::W);
  room.w.runFor(0.5);
  // W is never released, so the player can stop only because its input is no longer read.
  room.player().getComponent<InputController>()->setEnabled(false);
  room.w.runFor(0.4);
  const Vec3 at = room.feet();
  room.w.runFor(0.5);
  EXPECT_LT(glm::distance(at, room.feet()), 1e-3f);
  // The last forward input must be cleared and not left standing, or the walker would keep using
  // it.
  EXPECT_FLOAT_EQ(room.walker().inputY, 0.0f);
}

}  // namespace
}  // namespace ah
