/*
 * Drives the engine frame by frame and compares the trigger and collision callbacks it sends with
 * expected lists and counts. Each test builds its own TestWorld, places boxes and spheres through
 * the helpers, moves or changes them between frames, then reads the ContactLog components that
 * recorded the callbacks as strings. The first group covers when enter, stay and exit arrive and
 * which objects hear them; the Filtering tests cover layers and ignored pairs. Where exact counts
 * matter, the fixed step is made equal to the frame time before the first frame runs.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ah::test {
namespace {

// One physics step per frame, so event counts read as frame counts.
struct StepPerFrame {
  // The value is written into the world, so this object may go unused afterwards; build it before
  // the first frame that is counted.
  explicit StepPerFrame(TestWorld& w) { w->time().fixedDeltaTime = w.frameTime(); }
};

// The zone gets no RigidBody, so it is static, and any trigger event it reports depends on the
// other side having a body. With size 2 it reaches one unit from pos on each axis.
GameObject& makeZone(TestWorld& w, const std::string& name, Vec3 pos, int layer = 0) {
  GameObject& z = makeBox(w, name, pos, {2, 2, 2}, layer);
  z.getComponent<BoxCollider>()->setTrigger(true);
  z.addComponent<ContactLog>();
  return z;
}

// A kinematic sphere moved by code, as a scripted NPC would be.
GameObject& makeMover(TestWorld& w, const std::string& name, Vec3 pos, int layer = 0) {
  // Kinematic keeps gravity from moving the sphere, so it stays exactly where a test puts it. With
  // radius 0.25 at x = 0.5 it spans 0.25 to 0.75, well inside a zone at the origin; at x = 5 it is
  // well clear.
  GameObject& m = w.make(name);
  m.setLayer(layer);
  m.transform().setPosition(pos);
  m.addComponent<RigidBody>().setKinematic(true);
  m.addComponent<SphereCollider>().setRadius(0.25f);
  m.addComponent<ContactLog>();
  return m;
}

TEST(Contacts, TriggerEnterStayEachStepThenExit) {
  TestWorld w;
  StepPerFrame once(w);
  GameObject& zone = makeZone(w, "zone", {0, 0, 0});
  GameObject& npc = makeMover(w, "npc", {5, 0, 0});
  w.frames(3);
  EXPECT_TRUE(zone.getComponent<ContactLog>()->events.empty());
  npc.transform().setPosition({0.5f, 0, 0});
  w.frames(5);
  npc.transform().setPosition({5, 0, 0});
  w.frames(3);
  // Five frames inside give one enter and four stays, since the first step reports enter and no
  // stay. The first of the three frames outside gives the exit and the other two add nothing.
  const std::vector<std::string> zoneSees = {"enter:npc", "stay:npc", "stay:npc",
                                             "stay:npc",  "stay:npc", "exit:npc"};
  EXPECT_EQ(zone.getComponent<ContactLog>()->events, zoneSees);
  // Both sides are told, each naming the other, so the mover's list mirrors the zone's.
  const std::vector<std::string> npcSees = {"enter:zone", "stay:zone", "stay:zone",
                                            "stay:zone",  "stay:zone", "exit:zone"};
  EXPECT_EQ(npc.getComponent<ContactLog>()->events, npcSees);
}

TEST(Contacts, LeavingByDisableDeactivateOrDestroyStillExits) {
  // None of these four ways moves the sphere out of the zone: the overlap ends because one side
  // stops taking part, and the exit must come all the same.
  enum class Leave { DisableCollider, DisableZoneCollider, Deactivate, Destroy };
  for (Leave how :
       {Leave::DisableCollider, Leave::DisableZoneCollider, Leave::Deactivate, Leave::Destroy}) {
    SCOPED_TRACE(static_cast<int>(how));
    TestWorld w;
    StepPerFrame once(w);
    GameObject& zone = makeZone(w, "zone", {0, 0, 0});
    GameObject& npc = makeMover(w, "npc", {0, 0, 0});
    auto* zoneLog = zone.getComponent<ContactLog>();
    auto* npcLog = npc.getComponent<ContactLog>();
    // Two frames leave one enter and one stay in the log, the starting point for the counts below.
    w.frames(2);
    ASSERT_TRUE(zoneLog->has("enter:npc"));
    switch (how) {
      case Leave::DisableCollider: npc.getComponent<SphereCollider>()->setEnabled(false); break;
      case Leave::DisableZoneCollider: zone.getComponent<BoxCollider>()->setEnabled(false); break;
      case Leave::Deactivate: npc.setActive(false); break;
      // This destroy is deferred: the next step still finds the overlap and logs a second stay
      // before the exit.
      case Leave::Destroy: w->destroy(npc); break;
    }
    w.frames(3);
    EXPECT_EQ(zoneLog->count("exit:npc"), 1);
    // A destroy takes effect at the end of the frame, after that frame's step.
    EXPECT_EQ(zoneLog->count("stay:npc"), how == Leave::Destroy ? 2 : 1)
        << "nothing after the exit";
    // After a destroy npcLog points into an object that is gone, so it must not be read, and there
    // is nothing to switch back on.
    if (how != Leave::Destroy) {
      EXPECT_EQ(npcLog->count("exit:zone"), 1);
      // Back again: a fresh enter.
      if (how == Leave::DisableCollider) npc.getComponent<SphereCollider>()->setEnabled(true);
      if (how == Leave::DisableZoneCollider) zone.getComponent<BoxCollider>()->setEnabled(true);
      if (how == Leave::Deactivate) npc.setActive(true);
      // One frame is enough for the new enter, without any move. The count of 2 is the first enter
      // plus this one.
      w.frame();
      EXPECT_EQ(zoneLog->count("enter:npc"), 2);
    }
  }
}

// The table shows that a trigger pair is reported only when one side has a body. Whether the other
// collider is itself a trigger makes no difference. The zone never has a body here, so
// otherHasBody alone decides the result.
TEST(Contacts, WhichPairsReportTriggers) {
  struct Case {
    const char* what;
    bool otherHasBody;
    bool otherIsTrigger;
    bool reported;
  };
  const Case cases[] = {
      {"static collider in a static zone", false, false, false},
      {"static trigger in a static zone", false, true, false},
      {"kinematic collider in a static zone", true, false, true},
      {"kinematic trigger in a static zone", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    GameObject& zone = makeZone(w, "zone", {0, 0, 0});
    GameObject& other = w.make("other");
    if (c.otherHasBody) other.addComponent<RigidBody>().setKinematic(true);
    other.addComponent<SphereCollider>().setTrigger(c.otherIsTrigger);
    w.frames(3);
    // Only presence is checked, not a count, so this test leaves the step length as it is.
    EXPECT_EQ(zone.getComponent<ContactLog>()->has("enter:other"), c.reported);
  }
}

TEST(Contacts, ChildTriggerOfAKinematicBodyEntersADoorZone) {
  TestWorld w;
  StepPerFrame once(w);
  GameObject& door = makeZone(w, "doorcheck", {0, 0, 0});
  GameObject& npc = w.make("npc");
  npc.setLayer(13);
  npc.transform().setPosition({10, 0, 0});
  npc.addComponent<RigidBody>().setKinematic(true);
  npc.addComponent<CapsuleCollider>();
  npc.addComponent<ContactLog>();
  // The child has a collider but no RigidBody of its own, so it belongs to the body on its parent,
  // as the attachedRigidbody check confirms.
  GameObject& sense = w.make("kidinfo", &npc);
  sense.addComponent<SphereCollider>().setTrigger(true);
  auto& senseLog = sense.addComponent<ContactLog>();
  EXPECT_EQ(sense.getComponent<SphereCollider>()->attachedRigidbody(),
            npc.getComponent<RigidBody>());
  w.frame();
  // Moving the parent carries the child along; the zone's near face is at x = 1.
  npc.transform().setPosition({1.2f, 0, 0});  // only the child sphere reaches the zone
  w.frames(2);
  EXPECT_TRUE(senseLog.has("enter:doorcheck"));
  EXPECT_TRUE(door.getComponent<ContactLog>()->has("enter:kidinfo"));
  // The body's object hears about its child trigger too.
  EXPECT_TRUE(npc.getComponent<ContactLog>()->has("enter:doorcheck"));
}

TEST(Contacts, CollisionEnterStayExit) {
  TestWorld w;
  StepPerFrame once(w);
  GameObject& floor = makeFloor(w);
  auto& floorLog = floor.addComponent<ContactLog>();
  // The floor's top is at y = 0, so a box one unit high centred at 0.5 starts just resting on it
  // and the contact begins at once.
  GameObject& box = makeBox(w, "box", {0, 0.5f, 0}, {1, 1, 1});
  box.addComponent<RigidBody>();
  w.frames(5);
  EXPECT_EQ(floorLog.count("center:box"), 1);
  // Five frames leave room for at most four stays after the enter; asking for three allows one
  // step of slack.
  EXPECT_GE(floorLog.count("cstay:box"), 3);
  // Lifted 4.5 units clear of the floor, the box cannot fall back within two frames, so the exit
  // is not followed by a new enter.
  box.transform().setPosition({0, 5, 0});
  w.frames(2);
  EXPECT_EQ(floorLog.count("cexit:box"), 1);
  // Static against kinematic is no collision at all.
  box.getComponent<RigidBody>()->setKinematic(true);
  // At 0.4 the box's underside is at -0.1, a real overlap with the floor. The enter count staying
  // at 1 therefore comes from the kind of pair, not from distance.
  box.transform().setPosition({0, 0.4f, 0});
  w.frames(3);
  EXPECT_EQ(floorLog.count("center:box"), 1);
}

TEST(Contacts, CallbackThatDestroysTheOtherSideIsSafe) {
  TestWorld w;
  StepPerFrame once(w);
  GameObject& zone = makeZone(w, "zone", {0, 0, 0});
  zone.addComponent<DestroyOnEnter>();
  GameObject& npc = makeMover(w, "npc", {0, 0, 0});
  // The Ref turns false once its object is gone, which makes it the way to ask after the npc; the
  // plain reference must not be used after the frames below.
  Ref<GameObject> npcRef(&npc);
  w.frames(2);
  EXPECT_FALSE(npcRef);
  // The destroy happens inside the enter callback, yet the zone still gets its exit, and no stay
  // comes between the two.
  const std::vector<std::string> seen = {"enter:npc", "exit:npc"};
  EXPECT_EQ(zone.getComponent<ContactLog>()->events, seen);
  // Two more frames show that nothing about the dead object arrives late.
  w.frames(2);
  EXPECT_EQ(zone.getComponent<ContactLog>()->events, seen);
}

// The box starts with its underside at 0.5 and drops onto a floor whose top is at 0. If the pair
// may collide it rests at y = 0.5, above the 0.4 limit; if not, it falls through and the floor
// logs no enter. One flag, restsOnFloor, covers both results.
TEST(Filtering, LayerMatrixAndIgnoredPairsStopContactsAndTriggers) {
  struct Case {
    const char* what;
    int boxLayer, floorLayer;
    bool ignoreLayers;
    bool ignorePair;
    bool restsOnFloor;
  };
  const Case cases[] = {
      {"same layer", 0, 0, false, false, true},
      {"ignored layers", 8, 10, true, false, false},
      {"ignored layers either way round", 10, 8, true, false, false},
      {"other layers still collide", 8, 0, true, false, true},
      {"ignored pair", 0, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    if (c.ignoreLayers) Physics::ignoreLayerCollision(8, 10);
    // Asked with the layers swapped, to show the order does not matter. The last case expects
    // false after cases that set the pair, so the setting must not carry over from one TestWorld
    // to the next.
    EXPECT_EQ(Physics::getIgnoreLayerCollision(10, 8), c.ignoreLayers);
    GameObject& floor = makeBox(w, "floor", {0, -0.5f, 0}, {10, 1, 10}, c.floorLayer);
    auto& floorLog = floor.addComponent<ContactLog>();
    GameObject& box = makeBox(w, "box", {0, 1, 0}, {1, 1, 1}, c.boxLayer);
    box.addComponent<RigidBody>();
    if (c.ignorePair)
      Physics::ignoreCollision(*box.getComponent<Collider>(), *floor.getComponent<Collider>());
    w.runFor(1.5);
    EXPECT_EQ(box.transform().position().y > 0.4f, c.restsOnFloor);
    EXPECT_EQ(floorLog.has("center:box"), c.restsOnFloor);
  }
}

TEST(Filtering, LayerChangedAtRunTimeUpdatesContactsAndTriggers) {
  TestWorld w;
  StepPerFrame once(w);
  Physics::ignoreLayerCollision(8, 2);
  GameObject& zone = makeZone(w, "zone", {0, 0, 0}, 2);
  GameObject& player = makeMover(w, "player", {0, 0, 0}, 0);
  w.frames(2);
  ASSERT_TRUE(zone.getComponent<ContactLog>()->has("enter:player"));
  // The player does not move, so the exit can only come from the layer change.
  player.setLayer(8);
  w.frames(2);
  EXPECT_TRUE(zone.getComponent<ContactLog>()->has("exit:player"));
  // With the log emptied, the next check would catch a repeated exit or a stray enter while the
  // layers ignore each other.
  zone.getComponent<ContactLog>()->events.clear();
  w.frames(2);
  EXPECT_TRUE(zone.getComponent<ContactLog>()->events.empty());
  player.setLayer(0);
  w.frames(1);
  EXPECT_TRUE(zone.getComponent<ContactLog>()->has("enter:player"));

  // A resting body whose layer becomes one the floor ignores drops through it.
  GameObject& floor = makeBox(w, "floor", {20, -0.5f, 0}, {4, 1, 4}, 10);
  (void)floor;
  // Set 20 units away so that it cannot touch the zone or the player. The box begins on layer 0,
  // so ignoring 8 against 10 leaves it resting until its own layer becomes 8.
  GameObject& box = makeBox(w, "box", {20, 0.5f, 0}, {1, 1, 1}, 0);
  box.addComponent<RigidBody>();
  Physics::ignoreLayerCollision(8, 10);
  w.runFor(1);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
  box.setLayer(8);
  w.runFor(1);
  EXPECT_LT(box.transform().position().y, -1.0f);
}

// Both spheres overlap the zone, but only the pair of zone and a is ignored; b shows that the zone
// still reports others.
TEST(Filtering, IgnoredPairOfTriggerAndCollider) {
  TestWorld w;
  GameObject& zone = makeZone(w, "zone", {0, 0, 0});
  GameObject& a = makeMover(w, "a", {0, 0, 0});
  makeMover(w, "b", {0.5f, 0, 0});
  Physics::ignoreCollision(*zone.getComponent<Collider>(), *a.getComponent<Collider>());
  w.frames(3);
  EXPECT_FALSE(zone.getComponent<ContactLog>()->has("enter:a"));
  EXPECT_TRUE(zone.getComponent<ContactLog>()->has("enter:b"));
  // Passing false lifts the ignore. Sphere a has stayed inside all along, so its enter comes
  // without a move.
  Physics::ignoreCollision(*zone.getComponent<Collider>(), *a.getComponent<Collider>(), false);
  w.frames(2);
  EXPECT_TRUE(zone.getComponent<ContactLog>()->has("enter:a"));
}

}  // namespace
}  // namespace ah::test

namespace ah::test {
namespace {

// The same parts built from scene text instead of code. The level's box has its top at y = 0 and
// the zone spans y from 0 to 2, so the ball falling from 4 passes through the zone and rests at
// its radius, 0.25. ContactLog is created here by its type name.
TEST(Contacts, SceneFileBuildsZonesBodiesAndLevelMeshes) {
  TestWorld w;
  w->time().fixedDeltaTime = w.frameTime();
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "level", "components": [{"type": "MeshCollider",
       "boxes": [{"center": [0, -0.5, 0], "size": [20, 1, 20], "rotation": [0, 0, 0]}]}]},
    {"name": "zone", "position": [0, 1, 0], "components": [
       {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "ContactLog"}]},
    {"name": "ball", "position": [0, 4, 0], "components": [
       {"type": "SphereCollider", "radius": 0.25}, {"type": "RigidBody", "mass": 3, "drag": 0.1}]}
  ]})"))
      << w.lastError();
  w.runFor(1.5);
  GameObject* ball = w->find("ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.05f);
  EXPECT_FLOAT_EQ(ball->getComponent<RigidBody>()->mass(), 3.0f);
  EXPECT_TRUE(w->find("zone")->getComponent<ContactLog>()->has("enter:ball"));
}

}  // namespace
}  // namespace ah::test

namespace ah::test {
namespace {

TEST(Contacts, ChildColliderOfABodyReportsToItselfAndToTheBody) {
  TestWorld w;
  GameObject& floor = makeFloor(w);
  auto& floorLog = floor.addComponent<ContactLog>();
  GameObject& cart = w.make("cart");
  cart.transform().setPosition({0, 1, 0});
  // The cart stands on a single small sphere, so without frozen rotation it could tip over and
  // bring other parts to the floor.
  cart.addComponent<RigidBody>().setFreezeRotation(true);
  auto& cartLog = cart.addComponent<ContactLog>();
  GameObject& top = w.make("top", &cart);
  top.transform().setLocalPosition({0, 1, 0});
  top.addComponent<BoxCollider>();
  auto& topLog = top.addComponent<ContactLog>();
  GameObject& wheel = w.make("wheel", &cart);
  wheel.transform().setLocalPosition({0, -0.5f, 0});
  wheel.addComponent<SphereCollider>().setRadius(0.25f);
  auto& wheelLog = wheel.addComponent<ContactLog>();
  w.runFor(1.5);
  // The wheel's centre is 0.5 below the cart and its radius is 0.25, so the cart rests at 0.75.
  EXPECT_NEAR(cart.transform().position().y, 0.75f, 0.05f);
  // The floor is told the name of the child that touched, not of the body. On the cart's side both
  // the wheel and the object with the body hear of it, while the sibling that touched nothing
  // stays silent.
  EXPECT_TRUE(floorLog.has("center:wheel"));
  EXPECT_FALSE(floorLog.has("center:top"));
  EXPECT_TRUE(wheelLog.has("center:floor"));
  EXPECT_TRUE(cartLog.has("center:floor"));
  EXPECT_TRUE(topLog.events.empty());
  // The collision passed to a side names the other side's collider, so the cart sees the floor's.
  EXPECT_EQ(cartLog.lastCollision.collider, floor.getComponent<Collider>());
}

}  // namespace
}  // namespace ah::test
