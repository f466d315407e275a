/*
 * Walks a capsule through small physics worlds and checks where it ends up. Each test makes a
 * TestWorld, adds boxes with makeBox, places the capsule with makeWalker and advances time with
 * walk, which moves the mover and then steps the world once per frame. Expected positions follow
 * from the boxes' faces and the capsule's radius of 0.4. The last test drives move itself, with
 * its own vertical speed, and compares two ways of sweeping the same level mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/CharacterMover.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ah::test {
namespace {

// A 1.8 m capsule of radius 0.4 standing on the floor at x = 0, facing +X.
CharacterMover& makeWalker(TestWorld& w, Vec3 feet = {0, 0, 0}) {
  // The name and the layer are relied on elsewhere: the trigger test looks for "enter:player", and
  // its ray uses the mask 1 << 8.
  GameObject& o = w.make("player");
  o.setLayer(8);
  // The object's position is the capsule's middle, half of 1.8 above the feet. The extra 2 cm keep
  // it from starting in contact with the floor; several tests first walk at zero speed to let it
  // settle.
  o.transform().setPosition(feet + Vec3(0, 0.9f + 0.02f, 0));
  auto& m = o.addComponent<CharacterMover>();
  m.setRadius(0.4f);
  m.setHeight(1.8f);
  return m;
}

// Uses the current centre and height, so it stays right after a crouch. At y = 0.92 with no centre
// offset and height 1.8, the feet are at 0.02.
float feetOf(const CharacterMover& m) {
  return m.transform().position().y + m.center().y - m.height() / 2;
}

// The speed is in metres per second, and a last part of a frame is dropped. A speed of zero still
// lets time pass, which the tests use for settling and falling.
void walk(TestWorld& w, CharacterMover& m, Vec3 speed, double seconds) {
  const int frames = static_cast<int>(seconds / w.frameTime());
  for (int i = 0; i < frames; ++i) {
    m.simpleMove(speed);
    w.frame();
  }
}

TEST(CharacterMover, ClimbsStepsUpToStepOffset) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  for (const Case c : {Case{0.1f, true}, Case{0.25f, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.stepHeight);
    TestWorld w;
    makeFloor(w);
    // The step reaches from x = 2 to x = 6 with its top at stepHeight. Unhindered, 2.5 s at 2 m/s
    // lead to x = 5, still on top of it.
    makeBox(w, "step", {4, c.stepHeight / 2, 0}, {4, c.stepHeight, 4});
    CharacterMover& m = makeWalker(w);
    walk(w, m, {2, 0, 0}, 2.5);
    if (c.climbs) {
      EXPECT_GT(m.transform().position().x, 3.0f);
      EXPECT_NEAR(feetOf(m), c.stepHeight, 0.05f);
      EXPECT_TRUE(m.isGrounded());
    } else {
      // Blocked, the capsule's middle stays one radius short of the step's face: 2 - 0.4 = 1.6.
      EXPECT_LT(m.transform().position().x, 2.0f - 0.4f + 0.01f);
      EXPECT_NEAR(feetOf(m), 0.0f, 0.05f);
      EXPECT_TRUE(m.collisionFlags() & kCollidedSides);
    }
  }
}

TEST(CharacterMover, SlidesAlongAWall) {
  TestWorld w;
  makeFloor(w);
  makeBox(w, "wall", {3.5f, 2, 0}, {1, 4, 20});
  CharacterMover& m = makeWalker(w);
  walk(w, m, {1.5f, 0, 1.5f}, 3);
  const Vec3 p = m.transform().position();
  // The wall's face is at 3.5 - 0.5 = 3, so the middle may reach 2.6. Without the wall both x and
  // z would come to 4.5 after 3 s.
  EXPECT_LE(p.x, 3 - 0.4f + 1e-3f);
  EXPECT_GT(p.x, 3 - 0.4f - 0.1f);
  EXPECT_GT(p.z, 3.5f) << "the blocked part of the motion turns into sliding";
  EXPECT_NEAR(feetOf(m), 0.0f, 0.05f);
}

TEST(CharacterMover, WalksUpGentleSlopesAndStopsAtSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case c : {Case{30, true}, Case{60, false}}) {
    SCOPED_TRACE(c.degrees);
    TestWorld w;
    makeFloor(w);
    // A long thin box tilted about Z, its lower end buried in the floor at x = 2.
    GameObject& ramp = makeBox(w, "ramp", {0, 0, 0}, {20, 0.2f, 6});
    const float a = glm::radians(c.degrees);
    ramp.transform().setRotation(glm::angleAxis(a, Vec3(0, 0, 1)));
    // Moves the box half its length, 10 m, up the slope and half its thickness, 0.1 m, down along
    // its normal, so that the lower end of its top face is at (2, 0, 0). At 30 degrees the box's
    // centre is at about (10.71, 4.91).
    ramp.transform().setPosition(Vec3(2, 0, 0) + Vec3(std::cos(a), std::sin(a), 0) * 10.0f +
                                 Vec3(std::sin(a), -std::cos(a), 0) * 0.1f);
    CharacterMover& m = makeWalker(w);
    walk(w, m, {2, 0, 0}, 2.5);
    if (c.climbs) {
      // About 3 m of the 5 m walk are left at the ramp's foot; even measured along the slope, they
      // give 3 * sin 30 = 1.5 m of height.
      EXPECT_GT(feetOf(m), 1.0f);
    } else {
      EXPECT_LT(feetOf(m), 0.35f);
      EXPECT_LT(m.transform().position().x, 2.2f);
    }
  }
}

TEST(CharacterMover, GroundHitTellsWhatItStandsOn) {
  TestWorld w;
  makeFloor(w);
  GameObject& grate = makeBox(w, "grate", {4, 0.05f, 0}, {2, 0.1f, 2});
  grate.setTag("Metal");
  CharacterMover& m = makeWalker(w);
  walk(w, m, {0, 0, 0}, 0.2);
  RaycastHit hit;
  ASSERT_TRUE(m.groundHit(hit));
  EXPECT_EQ(hit.collider->gameObject().tag(), "Untagged");
  EXPECT_GT(hit.normal.y, 0.99f);
  // The grate spans x = 3 to 5, and 2 s at 2 m/s end at its middle.
  walk(w, m, {2, 0, 0}, 2);
  ASSERT_TRUE(m.groundHit(hit));
  EXPECT_EQ(hit.collider->gameObject().tag(), "Metal");
  // In the air there is no ground within reach.
  m.transform().setPosition({0, 5, 0});
  // No frame runs after the move, so groundHit has to look from the new position and not report
  // the grate again.
  EXPECT_FALSE(m.groundHit(hit));
}

TEST(CharacterMover, CrouchRefusesToStandUpUnderACeiling) {
  TestWorld w;
  makeFloor(w);
  // The table spans x = 3 to 5 with its underside at 1.5 - 0.1 = 1.4 m: room for a height of 1.0
  // but not for 1.8.
  makeBox(w, "table", {4, 1.5f, 0}, {2, 0.2f, 2});
  CharacterMover& m = makeWalker(w);
  walk(w, m, {0, 0, 0}, 0.2);
  ASSERT_TRUE(m.setHeight(1.0f));
  EXPECT_NEAR(feetOf(m), 0.0f, 0.05f) << "the feet stay on the floor";
  walk(w, m, {2, 0, 0}, 2);
  ASSERT_GT(m.transform().position().x, 3.5f) << "crouched, it fits under the table";
  // A refused change must leave the old height in place. The next walk adds 3 m, which ends well
  // past the table, where standing up works.
  EXPECT_FALSE(m.setHeight(1.8f));
  EXPECT_FLOAT_EQ(m.height(), 1.0f);
  walk(w, m, {2, 0, 0}, 1.5);
  EXPECT_TRUE(m.setHeight(1.8f));
  EXPECT_FLOAT_EQ(m.height(), 1.8f);
}

TEST(CharacterMover, HeadHitsTheCeilingWhenJumping) {
  TestWorld w;
  makeFloor(w);
  makeBox(w, "ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});
  CharacterMover& m = makeWalker(w);
  // move takes a distance, not a speed. The ceiling's underside is at 2.4 and the head starts at
  // 1.82, so 2 m upwards must be cut short after about 0.58 m.
  const int flags = m.move({0, 2, 0});
  EXPECT_TRUE(flags & kCollidedAbove);
  EXPECT_LT(feetOf(m) + m.height(), 2.4f + 1e-3f);
  EXPECT_GT(feetOf(m) + m.height(), 2.3f);
}

TEST(CharacterMover, EntersTriggersAndIsHitByRays) {
  TestWorld w;
  // Makes a physics step as long as a frame, so that the steps which report trigger contacts keep
  // pace with the walk.
  w->time().fixedDeltaTime = w.frameTime();
  makeFloor(w);
  GameObject& zone = makeBox(w, "storyzone", {4, 1, 0}, {2, 2, 2});
  zone.getComponent<BoxCollider>()->setTrigger(true);
  auto& log = zone.addComponent<ContactLog>();
  CharacterMover& m = makeWalker(w);
  // The zone spans x = 3 to 5. After 3.2 m the capsule is inside, and the 4 m walked later carry
  // it out on the far side.
  walk(w, m, {2, 0, 0}, 1.6);
  EXPECT_TRUE(log.has("enter:player"));
  EXPECT_NEAR(feetOf(m), 0.0f, 0.05f) << "a trigger does not block";
  walk(w, m, {2, 0, 0}, 2);
  EXPECT_TRUE(log.has("exit:player"));
  RaycastHit hit;
  const Vec3 p = m.transform().position();
  // The ray starts 5 m to the side and meets the capsule's surface one radius before its axis, at
  // 4.6 m. The hit names the mover itself as the collider.
  ASSERT_TRUE(Physics::raycast(p + Vec3(0, 0, -5), {0, 0, 1}, hit, 10, 1 << 8));
  EXPECT_EQ(hit.collider, &m);
  EXPECT_NEAR(hit.distance, 5 - 0.4f, 0.01f);
}

TEST(CharacterMover, PushesDynamicBodiesItWalksInto) {
  TestWorld w;
  makeFloor(w);
  GameObject& crate = makeBox(w, "crate", {2, 0.3f, 0}, {0.6f, 0.6f, 0.6f});
  crate.addComponent<RigidBody>().setMass(5);
  CharacterMover& m = makeWalker(w);
  walk(w, m, {1.5f, 0, 0}, 2);
  // The crate starts at x = 2, so it must have been pushed by at least 0.8 m; the next check makes
  // sure that the capsule is still behind it.
  EXPECT_GT(crate.transform().position().x, 2.8f);
  EXPECT_LT(m.transform().position().x, crate.transform().position().x);
}

TEST(CharacterMover, FallsWithGravityAndLands) {
  TestWorld w;
  makeFloor(w);
  CharacterMover& m = makeWalker(w, {0, 3, 0});
  // At 9.81 m/s² a fall of 0.3 s covers about 0.44 m and reaches 2.9 m/s, so the capsule is still
  // in the air. The full 3 m take about 0.8 s, well within the second walk.
  walk(w, m, {0, 0, 0}, 0.3);
  EXPECT_FALSE(m.isGrounded());
  EXPECT_LT(m.velocity().y, -1.0f);
  walk(w, m, {0, 0, 0}, 1.5);
  EXPECT_TRUE(m.isGrounded());
  EXPECT_NEAR(feetOf(m), 0.0f, 0.05f);
}


// Level geometry is mostly one plain merged mesh, which the mover sweeps itself rather than
// through Bullet's general convex cast. The same mesh as the child of a body is left to Bullet;
// both, placed off the origin and turned, must give the same walk: up a step, along a slanted
// wall, up a ramp, a jump under a low ceiling, off an edge, and pushed out of a wall it starts
// in.
TEST(CharacterMover, WalksAPlainLevelMeshAsBulletSweepsIt) {
  struct Piece {
    Vec3 centre, size;
    float tilt;  // about the level's z axis, degrees
  };
  const std::vector<Piece> level = {
      {{0, -0.5f, 0}, {40, 1, 40}, 0},        // floor
      {{4, 0.125f, 0}, {2, 0.25f, 3}, 0},     // a step
      {{0, 1.5f, 4}, {0.4f, 3, 8}, 0},        // a wall, met at a slant
      {{-6, 0.4f, -4}, {6, 0.2f, 3}, 15},     // a ramp
      {{0, 2.3f, -6}, {3, 0.2f, 3}, 0},       // a low ceiling
      {{8, 0.5f, 6}, {4, 1, 4}, 0},           // a ledge to walk off
  };
  struct Walk {
    const char* what;
    Vec3 start, speed;
    float jumpAt;  // seconds; negative: no jump
  };
  // Starts and speeds are in the level's own axes and get turned with it below. In the last walk
  // the wall's face is at x = -0.2 and the capsule reaches to -0.5 + 0.4 = -0.1, an overlap of 0.1
  // m.
  const Walk walks[] = {
      {"up the step", {1, 0, 0}, {2, 0, 0}, -1},
      {"along the wall", {-1.5f, 0, 1}, {0.6f, 0, 2}, -1},
      {"up the ramp", {-1, 0, -4}, {-2, 0, 0}, -1},
      {"jumping under the ceiling", {0, 0, -6}, {0.2f, 0, 0}, 0.2f},
      {"off the ledge", {8, 1, 6}, {2.5f, 0, 0}, -1},
      {"out of a wall it starts in", {-0.5f, 0, 4}, {0, 0, 0.5f}, -1},
  };
  const Quat turn = glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0));
  const Vec3 offset(1, 0, 0.5f);
  for (const Walk& c : walks) {
    SCOPED_TRACE(c.what);
    // Indexed by plain: 0 holds the walk on the body's child mesh, 1 the one on the plain mesh.
    std::vector<Vec3> tracks[2];
    std::vector<int> flags[2];
    for (int plain = 0; plain < 2; ++plain) {
      TestWorld w;
      GameObject& root = w.make("level");
      root.transform().setPosition(offset);
      root.transform().setRotation(turn);
      GameObject* holder = &root;
      // A kinematic body on the parent makes the mesh part of a body without letting it fall or be
      // pushed, so the geometry stays the same in both passes.
      if (!plain) {
        root.addComponent<RigidBody>().setKinematic(true);
        holder = &w.make("mesh", &root);
      }
      auto& mesh = holder->addComponent<MeshCollider>();
      for (const Piece& p : level)
        mesh.addBox(p.centre, p.size, glm::angleAxis(glm::radians(p.tilt), Vec3(0, 0, 1)));
      CharacterMover& m = makeWalker(w, offset + turn * c.start);
      float vertical = 0;
      for (int f = 0; f < 150; ++f) {
        const float t = f * w.frameTime();
        // On the ground a small downward speed keeps the capsule pressed to the floor, so that it
        // stays grounded; in the air gravity adds up from frame to frame.
        vertical = m.isGrounded() ? -0.5f : vertical - 9.81f * w.frameTime();
        // The window of half a frame to either side picks the one frame nearest to jumpAt. A speed
        // of 5 would rise 25 / 19.62 = 1.27 m, but the ceiling's underside at 2.2 leaves a 1.8 m
        // capsule 0.4 m.
        if (c.jumpAt >= 0 && std::abs(t - c.jumpAt) < w.frameTime() / 2) vertical = 5;
        m.move((turn * c.speed + Vec3(0, vertical, 0)) * w.frameTime());
        // Drops the upward speed on touching the ceiling; otherwise the capsule would hang there
        // until gravity had used it up.
        if (m.collisionFlags() & kCollidedAbove) vertical = std::min(vertical, 0.0f);
        w.frame();
        // Samples frames 9, 19 and so on up to 149, 15 in both passes, so the two tracks can be
        // compared index by index.
        if (f % 10 == 9) {
          tracks[plain].push_back(m.transform().position());
          flags[plain].push_back(m.collisionFlags());
        }
      }
    }
    for (size_t i = 0; i < tracks[0].size(); ++i) {
      EXPECT_LT(glm::distance(tracks[0][i], tracks[1][i]), 1e-3f) << "at sample " << i;
      EXPECT_EQ(flags[0][i], flags[1][i]) << "at sample " << i;
    }
  }
}

}  // namespace
}  // namespace ah::test
