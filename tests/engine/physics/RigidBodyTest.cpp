/*
 * Checks how bodies move and how colliders follow them: falling and resting, forces, sleep,
 * switching to kinematic and back, and joining or leaving a body. Tests set up a scene, run it for
 * a stretch of simulated time and compare positions with values that follow from the shapes'
 * sizes. Rays are used to see where the physics side believes a collider is, which can lag behind
 * its transform.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ah::test {
namespace {

TEST(RigidBody, DroppedBoxComesToRestOnTheFloor) {
  TestWorld w;
  makeFloor(w);
  GameObject& box = makeBox(w, "box", {0, 3, 0}, {1, 1, 1});
  auto& rb = box.addComponent<RigidBody>();
  auto& log = box.addComponent<ContactLog>();
  w.runFor(0.3);
  EXPECT_LT(box.transform().position().y, 3.0f) << "gravity pulls it down";
  w.runFor(2.7);
  EXPECT_LT(glm::length(rb.velocity()), 1.0f);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
  // The box falls 2.5 units before it lands; under a gravity of 9.81 that gives about 7 units per
  // second, so the limit of 5 separates an impact from a box at rest.
  ASSERT_TRUE(log.has("center:floor"));
  // The impact, not the resting speed, is what the enter event tells.
  EXPECT_GT(glm::length(log.lastCollision.relativeVelocity), 5.0f);
  ASSERT_FALSE(log.lastCollision.contacts.empty());
  EXPECT_GT(log.lastCollision.contacts[0].normal.y, 0.9f) << "normal points towards the box";
  EXPECT_GT(log.lastCollision.impulse.y, 0.0f);
}

TEST(RigidBody, CompoundOfChildCollidersRestsOnItsLowestChild) {
  TestWorld w;
  makeFloor(w);
  GameObject& root = w.make("cart");
  root.transform().setPosition({0, 2, 0});
  // The narrow leg carries a wide top, so without this the cart could topple and rest at another
  // height.
  root.addComponent<RigidBody>().setFreezeRotation(true);
  GameObject& leg = w.make("leg", &root);
  leg.transform().setLocalPosition({0, -1, 0});
  leg.addComponent<BoxCollider>().setSize({0.2f, 1, 0.2f});
  GameObject& top = w.make("top", &root);
  top.addComponent<BoxCollider>().setSize({2, 0.2f, 2});
  w.runFor(3);
  // The leg's bottom (1.5 below the root) touches the floor.
  EXPECT_NEAR(root.transform().position().y, 1.5f, 0.06f);
  RaycastHit hit;
  // The ray passes y = 1.6, the upper face of the top plate, at x and z of about 0.96, just inside
  // its half width of 1. The hit names the child's collider but the body on the root.
  ASSERT_TRUE(Physics::raycast({3, 5, 3}, {-3, -5, -3}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "top");
  EXPECT_EQ(hit.rigidbody, root.getComponent<RigidBody>());
}

TEST(RigidBody, ForcesAndVelocity) {
  TestWorld w;
  w->time().fixedDeltaTime = 0.02f;
  GameObject& o = makeBox(w, "puck", {0, 0, 0}, {1, 1, 1});
  auto& rb = o.addComponent<RigidBody>();
  rb.setMass(2);
  rb.setUseGravity(false);
  rb.addForce({4, 0, 0}, ForceMode::Impulse);
  // An impulse is divided by the mass, 4 / 2 = 2, and shows in the velocity before any step runs.
  // VelocityChange below leaves the mass out, so 3 stays 3.
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
  rb.addForce({0, 0, 3}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.velocity().z, 3.0f, 1e-4f);
  // Replaces the whole velocity, including the 3 along z, so that one second at speed 1 ends at x
  // = 1.
  rb.setVelocity({1, 0, 0});
  w.runFor(1.0);
  EXPECT_NEAR(o.transform().position().x, 1.0f, 0.05f) << "no gravity, no drag: straight line";
  EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-3f);
  rb.setDrag(5);
  w.runFor(1.0);
  // Decay at a rate of 5 per second would leave about e^-5, or 0.007, of the speed after one
  // second, far below the limit.
  EXPECT_LT(rb.velocity().x, 0.05f);
}

TEST(RigidBody, SleepsAtRestAndWakesWhenTold) {
  TestWorld w;
  makeFloor(w);
  GameObject& o = makeBox(w, "crate", {0, 0.5f, 0}, {1, 1, 1});
  auto& rb = o.addComponent<RigidBody>();
  w.runFor(4);
  // Four seconds of rest put the body to sleep by itself; the calls below must change the state
  // without a step.
  EXPECT_TRUE(rb.isSleeping());
  rb.wakeUp();
  EXPECT_FALSE(rb.isSleeping());
  rb.sleep();
  EXPECT_TRUE(rb.isSleeping());
}

TEST(RigidBody, HeldItemFollowsItsMovingParentWhileKinematicAndFallsAgainWhenDropped) {
  TestWorld w;
  makeFloor(w);
  GameObject& hand = w.make("hand");
  hand.transform().setPosition({5, 1.5f, 0});
  GameObject& key = makeBox(w, "key", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  auto& rb = key.addComponent<RigidBody>();
  w.runFor(1);
  EXPECT_NEAR(key.transform().position().y, 0.25f, 0.05f);

  rb.setKinematic(true);
  key.transform().setParent(&hand.transform(), false);
  // Local to the hand, so the key is carried 1 unit ahead of it along z.
  key.transform().setLocalPosition({0, 0, 1});
  for (int i = 0; i < 30; ++i) {
    hand.transform().setPosition({5, 1.5f, 0.1f * i});
    w.frame();
  }
  const Vec3 held = key.transform().position();
  EXPECT_NEAR(held.y, 1.5f, 1e-4f) << "a kinematic body never falls";
  // The last pass has i = 29, which puts the hand at z = 2.9 and the key 1 further on.
  EXPECT_NEAR(held.z, 1 + 2.9f, 1e-4f);
  // Bullet's copy followed the transform: a ray finds the key in the hand.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({5, 5, held.z}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "key");
  // The key's centre is at 1.5 and its half height is 0.25, so its top is at 1.75.
  EXPECT_NEAR(hit.point.y, 1.75f, 0.02f);

  key.transform().setParent(nullptr);
  rb.setKinematic(false);
  w.runFor(0.25);
  EXPECT_LT(key.transform().position().y, 1.3f);
  w.runFor(2);
  EXPECT_NEAR(key.transform().position().y, 0.25f, 0.05f);
  // The key drops straight down from where it was let go: clearing the parent keeps its world
  // position, and the hand's motion is not passed on.
  EXPECT_NEAR(key.transform().position().z, held.z, 0.1f);
}

TEST(RigidBody, StaticColliderFollowsItsTransformWhenCodeMovesIt) {
  TestWorld w;
  GameObject& door = makeBox(w, "door", {0, 1, 0}, {1, 2, 0.1f});
  w.frame();
  RaycastHit hit;
  EXPECT_TRUE(Physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  door.transform().setPosition({3, 1, 0});
  EXPECT_TRUE(Physics::raycast({0, 1, -5}, {0, 0, 1}, hit)) << "until the next step or a sync";
  // Moving a transform does not reach ray queries by itself. Until a step or this call, rays still
  // hit the door at its old place.
  Physics::syncTransforms();
  EXPECT_FALSE(Physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  w.frame();
  EXPECT_FALSE(Physics::raycast({0, 1, -5}, {0, 0, 1}, hit));
  ASSERT_TRUE(Physics::raycast({3, 1, -5}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.95f, 0.01f);
  // A bigger scale means a bigger shape.
  door.transform().setLocalScale({1, 1, 10});
  w.frame();
  ASSERT_TRUE(Physics::raycast({3, 1, -5}, {0, 0, 1}, hit));
  // The door is 0.1 thick, so its face was 4.95 away; scaled by 10 along z it is 1 thick and the
  // face comes to 4.5.
  EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
}

TEST(RigidBody, ColliderAddedUnderAnExistingBodyJoinsIt) {
  TestWorld w;
  makeFloor(w);
  GameObject& root = w.make("barrel");
  root.transform().setPosition({0, 3, 0});
  auto& rb = root.addComponent<RigidBody>();
  // Added after the body, the collider must still attach to it, or the barrel would have no shape
  // to land on.
  root.addComponent<SphereCollider>().setRadius(0.5f);
  EXPECT_EQ(root.getComponent<SphereCollider>()->attachedRigidbody(), &rb);
  w.runFor(2);
  EXPECT_NEAR(root.transform().position().y, 0.5f, 0.05f);
  // Removing the body leaves a static collider where it was.
  w->destroyImmediate(rb);
  // The rb reference is dead from here on; the collider stays and can still be hit by rays.
  EXPECT_EQ(root.getComponent<SphereCollider>()->attachedRigidbody(), nullptr);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "barrel");
}

}  // namespace
}  // namespace ah::test
