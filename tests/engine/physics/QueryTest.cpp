/*
 * Checks rays, sphere and capsule casts and overlap tests against scenes whose distances can be
 * worked out by hand. Most of the first tests share a row of boxes along z and vary the layer
 * mask, trigger setting and range to pick which box is found. Later tests cover changes between
 * queries, mesh colliders and casts that start inside a shape. One test fires random rays and
 * holds the engine's own closest-hit result against Bullet's.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ah::test {
namespace {

// A corridor along +Z: walls at increasing distance on different layers, one trigger in front.
struct Corridor {
  // Each box is 0.5 deep, so its near face is 0.25 before its centre: the one at z = 6 is hit at
  // 5.75. They span x from -1 to 1 and y from 0 to 2.
  explicit Corridor(TestWorld& w) {
    makeBox(w, "zone", {0, 1, 2}, {2, 2, 0.5f}, 0).getComponent<BoxCollider>()->setTrigger(true);
    makeBox(w, "ignoreRay", {0, 1, 4}, {2, 2, 0.5f}, 2);
    makeBox(w, "held", {0, 1, 6}, {2, 2, 0.5f}, 8);
    makeBox(w, "npc", {0, 1, 8}, {2, 2, 0.5f}, 13);
    makeBox(w, "wall", {0, 1, 10}, {2, 2, 0.5f}, 0);
    w.frame();
  }
};

// Makes a mask that selects one layer; join several with |.
constexpr int bit(int layer) {
  return 1 << layer;
}

TEST(Queries, RaycastHonoursMasksAndTriggers) {
  TestWorld w;
  Corridor corridor(w);
  struct Case {
    int mask;
    QueryTriggers triggers;
    float maxDistance;
    const char* expected;  // "" for no hit
    float distance;
  };
  // Each row changes what is let through. The default mask skips layer 2, so the first hit is
  // "held"; all layers bring back "ignoreRay"; letting triggers in brings the zone forward. A
  // range of 9 stops short of the wall at 9.75.
  const Case cases[] = {
      {kDefaultRaycastLayers, QueryTriggers::Ignore, 100, "held", 5.75f},
      {kAllLayers, QueryTriggers::Ignore, 100, "ignoreRay", 3.75f},
      {kAllLayers, QueryTriggers::Collide, 100, "zone", 1.75f},
      {bit(0) | bit(10) | bit(13), QueryTriggers::Ignore, 100, "npc", 7.75f},
      {bit(0), QueryTriggers::Ignore, 100, "wall", 9.75f},
      {bit(0), QueryTriggers::Ignore, 9.0f, "", 0},
      {bit(5), QueryTriggers::Collide, 100, "", 0},
      {0, QueryTriggers::Collide, 100, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mask " << c.mask << " max " << c.maxDistance);
    RaycastHit hit;
    // The direction has length 2 on purpose: distances must still come out in world units, not in
    // multiples of the direction.
    const bool got = Physics::raycast({0, 1, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(got, *c.expected != 0);
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_EQ(hit.transform, &hit.collider->transform());
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at z = 0 and runs along z, so the hit point's z equals the distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  }
}

TEST(Queries, RaycastAllIsSortedAndFiltered) {
  TestWorld w;
  Corridor corridor(w);
  auto names = [](const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider->gameObject().name());
    return out;
  };
  EXPECT_EQ(
      names(Physics::raycastAll({0, 1, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggers::Collide)),
      (std::vector<std::string>{"zone", "ignoreRay", "held", "npc", "wall"}));
  // With the defaults the zone drops out for being a trigger, although it is on layer 0, and
  // "ignoreRay" drops out for its layer.
  EXPECT_EQ(names(Physics::raycastAll({0, 1, 0}, {0, 0, 1})),
            (std::vector<std::string>{"held", "npc", "wall"}));
  // "held" is nearer but its layer is not in the mask, and the wall at 9.75 is past the limit of
  // 9.
  EXPECT_EQ(names(Physics::raycastAll({0, 1, 0}, {0, 0, 1}, 9, bit(13) | bit(0))),
            (std::vector<std::string>{"npc"}));
  const auto hits = Physics::raycastAll({0, 1, 0}, {0, 0, 1});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[2].distance, 9.75f, 1e-3f);
}

TEST(Queries, SphereAndCapsuleCastsUseMasks) {
  TestWorld w;
  Corridor corridor(w);
  RaycastHit hit;
  // Beside the walls a ray misses but a fat enough sphere clips them.
  EXPECT_FALSE(Physics::raycast({1.3f, 1, 0}, {0, 0, 1}, hit, 100, kAllLayers));
  // The walls end at x = 1, so a ray at 1.3 misses by 0.3 while a sphere of radius 0.5 reaches in
  // to 0.8. It touches the wall's edge, hence the hit point at x = 1.
  ASSERT_TRUE(Physics::sphereCast({1.3f, 1, 0}, 0.5f, {0, 0, 1}, hit, 100, bit(0)));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  EXPECT_NEAR(hit.point.x, 1.0f, 0.02f);
  ASSERT_TRUE(
      Physics::sphereCast({0, 1, 0}, 0.3f, {0, 0, 1}, hit, 100, bit(13), QueryTriggers::Collide));
  EXPECT_EQ(hit.collider->gameObject().name(), "npc");
  // The distance is how far the sphere's centre travels, so it stops one radius short of the face:
  // 7.75 - 0.3 = 7.45. That is also why the next cast, limited to 5, finds nothing.
  EXPECT_NEAR(hit.distance, 7.75f - 0.3f, 0.02f);
  EXPECT_FALSE(Physics::sphereCast({0, 1, 0}, 0.3f, {0, 0, 1}, hit, 5, bit(13)));

  // A standing capsule below the walls reaches them only with its upper cap.
  ASSERT_TRUE(Physics::capsuleCast({0, -1.2f, 0}, {0, 0.2f, 0}, 0.3f, {0, 0, 1}, hit, 100, bit(0)));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
  // Even with the radius added, the top is at -0.5 + 0.3 = -0.2, below the walls' lower edge at 0.
  EXPECT_FALSE(Physics::capsuleCast({0, -2, 0}, {0, -0.5f, 0}, 0.3f, {0, 0, 1}, hit, 100, bit(0)));
}

TEST(Queries, OverlapSphereFindsCollidersByMask) {
  TestWorld w;
  Corridor corridor(w);
  // The names are sorted so that the checks do not depend on the order in which an overlap returns
  // its colliders.
  auto names = [](std::vector<Collider*> cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name());
    std::sort(out.begin(), out.end());
    return out;
  };
  // The sphere covers z from 1.8 to 4.2 and so touches both the zone and "ignoreRay". Unlike the
  // default for rays, the default mask here does include layer 2.
  EXPECT_EQ(names(Physics::overlapSphere({0, 1, 3}, 1.2f)),
            (std::vector<std::string>{"ignoreRay"}));
  EXPECT_EQ(names(Physics::overlapSphere({0, 1, 3}, 1.2f, kAllLayers, QueryTriggers::Collide)),
            (std::vector<std::string>{"ignoreRay", "zone"}));
  // From 5.8 to 8.2 the sphere touches "held" and "npc", and the mask picks one. With radius 0.5,
  // below, it fits in the gap between them.
  EXPECT_EQ(names(Physics::overlapSphere({0, 1, 7}, 1.2f, bit(13))),
            (std::vector<std::string>{"npc"}));
  EXPECT_TRUE(Physics::overlapSphere({0, 1, 7}, 0.5f).empty());
}

// No frame runs anywhere in this test, so each query must see the layer or enabled state just set,
// without waiting for a step.
TEST(Queries, LayerChangeAndDisableAreSeenAtOnce) {
  TestWorld w;
  GameObject& wall = makeBox(w, "wall", {0, 0, 5}, {2, 2, 1});
  RaycastHit hit;
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  wall.setLayer(2);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  wall.setLayer(0);
  wall.getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  wall.getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST(Queries, MeshColliderFromTrianglesAndBoxes) {
  TestWorld w;
  GameObject& level = w.make("level");
  auto& mesh = level.addComponent<MeshCollider>();
  // A floor quad at y = 0 and a box pillar.
  mesh.setTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  mesh.addBox({3, 1, 0}, {1, 2, 1});
  // Two floor triangles plus two for each of the box's six faces: addBox adds to the mesh and does
  // not replace what is there.
  EXPECT_EQ(mesh.triangleCount(), 2 + 12);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  // The pillar is 1 wide around x = 3, so its near face is at 2.5.
  ASSERT_TRUE(Physics::raycast({0, 1, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_EQ(hit.collider, &mesh);
  // A body lands on it.
  GameObject& ball = w.make("ball");
  ball.transform().setPosition({-2, 2, 0});
  ball.addComponent<SphereCollider>().setRadius(0.5f);
  ball.addComponent<RigidBody>();
  w.runFor(2);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace ah::test

namespace ah::test {
namespace {

// The closest-hit ray has its own walk and box and sphere tests; it must agree with Bullet's.
TEST(Queries, ClosestRayAgreesWithBulletsOwnRayTest) {
  TestWorld w;
  // A fixed seed keeps the shapes and rays the same from run to run, so a failing index can be
  // looked at again.
  Random random(3);
  auto rnd = [&](float a, float b) { return random.range(a, b); };
  for (int i = 0; i < 60; ++i) {
    GameObject& o = w.make("shape" + std::to_string(i));
    o.transform().setPosition({rnd(-8, 8), rnd(0, 4), rnd(-8, 8)});
    o.transform().setEulerAngles({rnd(0, 360), rnd(0, 360), rnd(0, 360)});
    switch (i % 4) {
      case 0:
        o.addComponent<BoxCollider>().setSize({rnd(0.2f, 2), rnd(0.2f, 2), rnd(0.2f, 2)});
        break;
      case 1: o.addComponent<SphereCollider>().setRadius(rnd(0.2f, 1)); break;
      case 2: o.addComponent<CapsuleCollider>().setDirection(i % 3); break;
      case 3:
        o.addComponent<BoxCollider>().setSize({1, 0.5f, 1});
        // Kinematic bodies bring moving-type objects into the comparison without letting them fall
        // out of place.
        o.addComponent<RigidBody>().setKinematic(true);
        break;
    }
  }
  w.frame();
  btDiscreteDynamicsWorld& bullet = physics(w).bulletWorld();
  // Bullet's general convex ray test may report a grazing hit up to a few centimetres off a box
  // edge; the exact box test does not. Such rays are left out of the comparison.
  auto onSurface = [](const btCollisionWorld::ClosestRayResultCallback& r) {
    const btCollisionObject* o = r.m_collisionObject;
    // In the shape's own space the check becomes a plain comparison with its half extents or
    // radius, whatever its rotation.
    const btVector3 local = o->getWorldTransform().invXform(r.m_hitPointWorld);
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::abs(local.x()) <= h.x() + 1e-3f && std::abs(local.y()) <= h.y() + 1e-3f &&
             std::abs(local.z()) <= h.z() + 1e-3f;
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      return local.length() <= static_cast<const btSphereShape*>(shape)->getRadius() + 1e-3f;
    }
    // Other shapes, capsules among them, are not checked and count as on the surface, so their
    // hits are compared.
    return true;
  };
  int compared = 0, grazing = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec3 from(rnd(-10, 10), rnd(-1, 5), rnd(-10, 10));
    const Vec3 to(rnd(-10, 10), rnd(-1, 5), rnd(-10, 10));
    if (!Physics::overlapSphere(from, 0.01f).empty())
      continue;  // inside a shape: no rule to compare
    btCollisionWorld::ClosestRayResultCallback raw(btVector3(from.x, from.y, from.z),
                                                   btVector3(to.x, to.y, to.z));
    bullet.rayTest(raw.m_rayFromWorld, raw.m_rayToWorld, raw);
    RaycastHit hit;
    // With to - from as direction and its length as range, the ray covers exactly the segment
    // given to Bullet.
    const bool got = Physics::raycast(from, to - from, hit, glm::length(to - from), kAllLayers);
    SCOPED_TRACE(i);
    if (raw.hasHit() && !onSurface(raw)) {
      ++grazing;
      continue;
    }
    ASSERT_EQ(got, raw.hasHit());
    ++compared;
    if (!got) continue;
    EXPECT_EQ(hit.collider, physics(w).colliderAt(raw.m_collisionObject, -1));
    // Bullet reports the hit as a fraction of the segment, so it is scaled by the length: 0.25 of
    // a ray 12 long is 3.
    EXPECT_NEAR(hit.distance, raw.m_closestHitFraction * glm::length(to - from), 0.02f);
    const Vec3 rawNormal(raw.m_hitNormalWorld.x(), raw.m_hitNormalWorld.y(),
                         raw.m_hitNormalWorld.z());
    // A dot product above 0.99 allows the two normals to differ by about 8 degrees.
    EXPECT_GT(glm::dot(hit.normal, glm::normalize(rawNormal)), 0.99f);
  }
  // These limits keep the test from passing on empty work: of 300 rays more than 200 must really
  // be compared, and fewer than 30 left out as grazing.
  EXPECT_GT(compared, 200);
  EXPECT_LT(grazing, 30);
}

}  // namespace
}  // namespace ah::test

namespace ah::test {
namespace {

// An NPC casting from inside its own capsule must see past it.
TEST(Queries, CastsStartingInsideAColliderIgnoreIt) {
  TestWorld w;
  w.make("npc").addComponent<CapsuleCollider>();
  makeBox(w, "crate", {3, 0, 0}, {1, 1, 1});
  w.make("ball").addComponent<SphereCollider>().setRadius(0.5f);
  w->find("ball")->transform().setPosition({0, 0, 3});
  makeBox(w, "wall", {6, 0, 0}, {1, 4, 4});
  w.frame();
  struct Case {
    Vec3 from, dir;
    float sphere;  // 0 for a ray
    const char* expected;
    float distance;
  };
  // The near faces give the numbers: the crate at 3 - 0.5 = 2.5, and the wall at 5.5, which is 2.5
  // from the crate's centre. A sphere of 0.2 stops that much earlier, at 2.3.
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, 0, "crate", 2.5f},   {{3, 0, 0}, {1, 0, 0}, 0, "wall", 2.5f},
      {{0, 0, 3}, {0, 0, -1}, 0, "npc", 2.5f},    {{0, 0, 0}, {1, 0, 0}, 0.2f, "crate", 2.3f},
      {{3, 0, 0}, {1, 0, 0}, 0.2f, "wall", 2.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    RaycastHit hit;
    const bool got = c.sphere > 0 ? Physics::sphereCast(c.from, c.sphere, c.dir, hit)
                                  : Physics::raycast(c.from, c.dir, hit);
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 0.01f);
  }
}

}  // namespace
}  // namespace ah::test
