/*
 * Exercises navigation end to end: scene JSON or code-built geometry goes in, a mesh is built or
 * loaded from a baked file, and an agent is stepped frame by frame while its position, velocity
 * and path are checked. Most agent tests share one maze, which a fixture loads before handing out
 * the agent pointer. Later tests feed the mesh from geometry providers, baked files and physics
 * colliders instead. Frames count as 1/60 s throughout, so the frame counts, speeds and turn
 * limits below depend on that step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Content.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshGeometry.h"
#include "engine/navigation/NavigationSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using nlohmann::json;
using test::TestWorld;

// Axis-aligned box used both to describe the walls and to test for walking through them. The
// comparisons are strict, so a point exactly on a face counts as outside, and height is ignored.
struct Box {
  Vec3 min, max;
  bool containsXZ(const Vec3& p) const {
    return p.x > min.x && p.x < max.x && p.z > min.z && p.z < max.z;
  }
};

// A 20 m x 20 m floor (top at y = 0) crossed by two walls that force an S-shaped walk from the
// south to the north: wall A comes in from the west with a gap at its east end, wall B from the
// east with its gap at the west end.
const Box kWallA{{-10.0f, 0.0f, -2.2f}, {6.0f, 2.0f, -1.8f}};
// Leaves x from -10 to -6 open, while wall A leaves 6 to 10 open. Moving either wall means
// revisiting the tests that look for x > 6 near z = -2.
const Box kWallB{{-6.0f, 0.0f, 1.8f}, {10.0f, 2.0f, 2.2f}};
// Start and goal share x = 0, where both walls stand, so the straight 14 m line between them is
// blocked twice.
const Vec3 kStart{0.0f, 0.0f, -7.0f};
const Vec3 kGoal{0.0f, 0.0f, 7.0f};

// Takes corners but writes centre and size, as the component wants them. The floor from (-10,
// -0.5, -10) to (10, 0, 10) becomes position (0, -0.25, 0) with size (20, 0.5, 20).
json boxObject(const std::string& name, const Vec3& min, const Vec3& max,
               const char* kind = "walkable") {
  const Vec3 c = (min + max) * 0.5f, s = max - min;
  return {
      {"name", name},
      {"position", {c.x, c.y, c.z}},
      {"components", {{{"type", "NavMeshGeometry"}, {"size", {s.x, s.y, s.z}}, {"kind", kind}}}}};
}

// The type is written last, so it wins over one in the passed fields. A null value works as well
// as an object, because operator[] with a string key turns a null json into an object; load({},
// ...) relies on this.
json agentObject(const Vec3& at, json fields = json::object()) {
  fields["type"] = "NavMeshAgent";
  return {{"name", "npc"}, {"position", {at.x, at.y, at.z}}, {"components", {fields}}};
}

// With a null navigation value the scene gets no settings key at all, so the system runs on its
// defaults.
std::string mazeScene(json agentFields = json::object(), json navigation = nullptr) {
  json scene{
      {"objects",
       {boxObject("floor", {-10.0f, -0.5f, -10.0f}, {10.0f, 0.0f, 10.0f}),
        boxObject("wallA", kWallA.min, kWallA.max), boxObject("wallB", kWallB.min, kWallB.max),
        agentObject(kStart, std::move(agentFields))}}};
  if (!navigation.is_null()) scene["settings"] = {{"navigation", navigation}};
  return scene.dump();
}

// Height is left out because the mesh surface and baseOffset can shift an object's y without it
// being in the wrong place.
float distanceXZ(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// Holds one world per test and the agent of the scene loaded last. A test calls load() first, as
// agent is null until then, and may call it again to start over with other fields or settings.
class NavAgentScene : public ::testing::Test {
 protected:
  void load(json agentFields = json::object(), json navigation = nullptr) {
    ASSERT_TRUE(w.loadSceneText(mazeScene(std::move(agentFields), std::move(navigation))))
        << w.lastError();
    // Looked up anew after each load, because the npc comes from the scene text and an earlier
    // pointer belongs to the previous scene.
    agent = w->find("npc")->getComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
  }
  Transform& body() { return agent->transform(); }
  // Frames until `done` (at most `seconds`); every frame the object must stay out of the walls.
  bool runUntil(float seconds, const std::function<bool()>& done) {
    // Seconds become frames at 60 per second, so 20 s allows 1200. The condition is tested after a
    // frame has run, so at least one frame passes before success can be reported.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      w.frame();
      // A non-fatal check: the walk goes on after a failure, and the message gives the frame
      // number.
      EXPECT_FALSE(kWallA.containsXZ(body().position()) || kWallB.containsXZ(body().position()))
          << "inside a wall at frame " << i;
      if (done()) return true;
    }
    return false;
  }
  // Zero velocity alone would also fit an agent that has not set off, so a path must exist and no
  // request may still be pending.
  bool arrived() const {
    return !agent->pathPending() && agent->velocity() == Vec3(0.0f) && agent->hasPath();
  }

  TestWorld w;
  NavMeshAgent* agent = nullptr;
};

TEST_F(NavAgentScene, WalksRoundTheWallsAndStopsWithinItsStoppingDistance) {
  for (float stopping : {0.0f, 1.5f}) {
    SCOPED_TRACE(stopping);
    load({{"stoppingDistance", stopping}});
    ASSERT_TRUE(w->findSystem<NavigationSystem>()->mesh());
    ASSERT_TRUE(agent->setDestination(kGoal));
    // The stored destination may differ a little from the requested point, since it is a place on
    // the mesh; 0.2 m is the slack allowed.
    EXPECT_LT(glm::distance(agent->destination(), kGoal), 0.2f);
    // Rewritten on each frame with z between -2.3 and -1.7, so the final value comes from the last
    // frame spent in that band, when the object is leaving the gap.
    bool passedGapA = false;
    ASSERT_TRUE(runUntil(20.0f, [&] {
      // Through wall A's gap at its east end: the walk cannot go straight.
      if (std::abs(body().position().z + 2.0f) < 0.3f) passedGapA = body().position().x > 6.0f;
      return arrived();
    }));
    EXPECT_TRUE(passedGapA);
    const float left = distanceXZ(body().position(), kGoal);
    // For a stopping distance of 1.5 the two bounds accept 1.2 to 1.6 m from the goal. For 0 the
    // lower bound is negative and has no effect.
    EXPECT_LE(left, stopping + 0.1f);
    EXPECT_GE(left, stopping - 0.3f) << "walked past its stopping distance";
    EXPECT_NEAR(agent->remainingDistance(), left, 0.1f);
    EXPECT_NEAR(body().position().y, 0.0f, 0.2f);
    // It stays put once there.
    const Vec3 there = body().position();
    w.frames(30);
    EXPECT_EQ(body().position(), there);
  }
}

TEST_F(NavAgentScene, TurnsTowardsItsVelocityNoFasterThanItsAngularSpeed) {
  load({{"angularSpeed", 90.0f}});
  // Gives a known start heading of 0 degrees, which previous must match for the first frame's
  // comparison to mean anything.
  body().setEulerAngles({0, 0, 0});
  // Straight east along the south room: the object must come round from north to east.
  ASSERT_TRUE(agent->setDestination({8.0f, 0.0f, -7.0f}));
  float previous = 0.0f;
  // 90 frames are 1.5 s, enough for up to 135 degrees at this rate, so the quarter turn to the
  // east can finish with time to spare.
  for (int i = 0; i < 90; ++i) {
    w.frame();
    const Vec3 f = body().forward();
    // Heading measured from +z towards +x: north gives 0 and east gives 90.
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    // 90 degrees per second at 60 frames is 1.5 degrees a frame; the extra 0.01 absorbs rounding.
    EXPECT_LE(std::abs(yaw - previous), 90.0f / 60.0f + 0.01f) << "frame " << i;
    previous = yaw;
  }
  const Vec3 v = agent->velocity();
  // A heading taken from a near-zero velocity would be meaningless, so the agent must really be
  // moving before the two directions are compared.
  ASSERT_GT(glm::length(v), 1.0f);
  EXPECT_NEAR(previous, glm::degrees(std::atan2(v.x, v.z)), 3.0f);
  // An upright up vector shows that the turning was pure yaw, without pitch or roll.
  EXPECT_NEAR(body().up().y, 1.0f, 1e-4f);
}

TEST_F(NavAgentScene, BaseOffsetRaisesTheObjectAboveTheMesh) {
  load({{"baseOffset", 1.5f}});
  // Ground height is read from the mesh rather than taken as the floor's 0, so that the tight 1e-4
  // tolerance tests the offset alone.
  const float ground = w->findSystem<NavigationSystem>()->mesh()->nearestPoint(kStart)->y;
  w.frame();
  EXPECT_NEAR(body().position().y, ground + 1.5f, 1e-4f);
  EXPECT_TRUE(agent->isOnNavMesh());
  // Changed every frame (a hovering flyer), the object follows at once while it walks.
  ASSERT_TRUE(agent->setDestination({8.0f, 0.0f, -7.0f}));
  for (int i = 0; i < 60; ++i) {
    // Swings between 0.5 and 1.5. At its steepest the offset changes by about 0.5 * 0.2 = 0.1 m a
    // frame, twice the tolerance below, so following one frame late would fail.
    agent->baseOffset = 1.0f + 0.5f * std::sin(static_cast<float>(i) * 0.2f);
    w.frame();
    ASSERT_NEAR(body().position().y, ground + agent->baseOffset, 0.05f) << "frame " << i;
  }
  EXPECT_GT(body().position().x, kStart.x + 1.0f);
}

TEST_F(NavAgentScene, DisabledAgentLeavesTheCrowdAndRejoinsWhereItsObjectIs) {
  load();
  ASSERT_TRUE(agent->setDestination(kGoal));
  w.frames(30);
  agent->setEnabled(false);
  const Vec3 held = body().position();
  EXPECT_FALSE(agent->isOnNavMesh());
  // A disabled agent refuses destinations, and the return value is how the caller learns of it.
  EXPECT_FALSE(agent->setDestination(kGoal));
  w.frames(60);
  // Compared exactly: no drift is accepted while the agent is out of the crowd.
  EXPECT_EQ(body().position(), held);
  EXPECT_EQ(w->findSystem<NavigationSystem>()->crowd()->agentCount(), 0);

  // Moved while disabled (a reset to another place), then enabled: it starts there, idle.
  const Vec3 elsewhere{-8.0f, 0.0f, 7.0f};
  body().setPosition(elsewhere);
  agent->setEnabled(true);
  w.frames(10);
  EXPECT_TRUE(agent->isOnNavMesh());
  // The destination set before disabling must not come back, or the object would walk off from its
  // new place.
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(distanceXZ(body().position(), elsewhere), 0.05f);
  ASSERT_TRUE(agent->setDestination(kGoal));
  EXPECT_TRUE(runUntil(10.0f, [&] { return arrived(); }));
}

TEST_F(NavAgentScene, ObjectMovedByCodeTakesTheAgentAlong) {
  load();
  // Lets the agent join at the start position first, so that the later setPosition moves one
  // already placed.
  w.frame();
  const Vec3 moved{5.0f, 0.0f, 6.0f};
  body().setPosition(moved);
  w.frames(5);
  EXPECT_LT(distanceXZ(body().position(), moved), 0.05f);
  // Walking from there to the goal needs no wall detour.
  ASSERT_TRUE(agent->setDestination(kGoal));
  w.frames(5);
  // From (5, 6) to (0, 7) is about 5.1 m in a straight line. A path still planned from the old
  // place would have to pass both walls and be far longer; five frames of walking fit in the 0.3 m
  // slack.
  EXPECT_NEAR(agent->remainingDistance(), distanceXZ(moved, kGoal), 0.3f);

  ASSERT_TRUE(agent->warp(kStart));
  // Checked without running a frame, so warp has to move the object itself before it returns.
  EXPECT_LT(distanceXZ(body().position(), kStart), 0.05f);
}

TEST_F(NavAgentScene, StopHaltsAndResumeCarriesOnToTheSameDestination) {
  load();
  ASSERT_TRUE(agent->setDestination(kGoal));
  w.frames(60);
  // Once through the property the scenes and messages use, once directly.
  ASSERT_TRUE(TestWorld::setField(*agent, "isStopped", true));
  EXPECT_TRUE(agent->isStopped());
  const Vec3 held = body().position();
  w.frames(60);
  EXPECT_EQ(body().position(), held);
  EXPECT_EQ(agent->velocity(), Vec3(0.0f));
  // Stopping keeps the destination and the remaining path, which is what lets resume() carry on
  // without a new setDestination.
  EXPECT_LT(glm::distance(agent->destination(), kGoal), 0.2f);
  EXPECT_GT(agent->remainingDistance(), 5.0f);
  agent->resume();
  EXPECT_TRUE(runUntil(20.0f, [&] { return arrived(); }));
  EXPECT_LT(distanceXZ(body().position(), kGoal), 0.1f);

  // Stopped before it is placed: it joins stopped.
  agent->setEnabled(false);
  agent->stop();
  agent->setEnabled(true);
  // The request is accepted although the agent is stopped; a stop holds back movement, not path
  // requests.
  ASSERT_TRUE(agent->setDestination(kStart));
  const Vec3 start = body().position();
  w.frames(30);
  EXPECT_EQ(body().position(), start);
}

TEST_F(NavAgentScene, TimeScaleZeroFreezesTheAgent) {
  load();
  ASSERT_TRUE(agent->setDestination(kGoal));
  w.frames(30);
  // Position and rotation are both compared exactly afterwards, so movement and turning must each
  // take their step from scaled time.
  w->time().timeScale = 0.0f;
  const Vec3 held = body().position();
  const Quat facing = body().rotation();
  w.frames(60);
  EXPECT_EQ(body().position(), held);
  EXPECT_EQ(body().rotation(), facing);
  // The destination was never set again, so movement after this shows that the path survived the
  // freeze.
  w->time().timeScale = 1.0f;
  w.frames(5);
  EXPECT_GT(distanceXZ(body().position(), held), 0.05f);
}

TEST_F(NavAgentScene, SpeedWrittenEveryFrameLimitsTheWalk) {
  load();
  ASSERT_TRUE(agent->setDestination({8.0f, 0.0f, -7.0f}));
  Vec3 last = body().position();
  for (int i = 0; i < 120; ++i) {
    // Written before each frame so that the limit holds for that very frame. One second at 1 and
    // one at 3 cover at most 4 of the 8 m, so the agent is still far from its goal when the final
    // speed is read.
    agent->speed = i < 60 ? 1.0f : 3.0f;
    w.frame();
    // Distance moved in one frame times 60 gives metres per second, measured from the object
    // itself and not from the velocity the agent reports.
    const float step = distanceXZ(body().position(), last) * 60.0f;
    EXPECT_LE(step, agent->speed + 0.05f) << "frame " << i;
    last = body().position();
  }
  EXPECT_NEAR(glm::length(agent->velocity()), 3.0f, 0.1f);
}

TEST_F(NavAgentScene, WithoutBrakingItArrivesSoonerAtFullSpeed) {
  // Index 0 holds the braking run and index 1 the run without it.
  int framesTaken[2] = {0, 0};
  for (bool braking : {true, false}) {
    SCOPED_TRACE(braking);
    load({{"autoBraking", braking}, {"radius", 0.6f}});
    ASSERT_TRUE(agent->setDestination({6.0f, 0.0f, -7.0f}));
    float lastSpeed = 0.0f;
    int& frames = framesTaken[braking ? 0 : 1];
    ASSERT_TRUE(runUntil(10.0f, [&] {
      ++frames;
      if (arrived()) return true;
      // Reached only while the agent is still walking, so after arrival this keeps the speed of
      // the frame before it.
      lastSpeed = glm::length(agent->velocity());
      return false;
    }));
    EXPECT_LT(distanceXZ(body().position(), {6.0f, 0.0f, -7.0f}), 0.1f);
    if (braking) {
      EXPECT_LT(lastSpeed, 1.0f);
    } else {
      EXPECT_GT(lastSpeed, 3.0f);
    }
  }
  EXPECT_LT(framesTaken[1], framesTaken[0]);
}

TEST_F(NavAgentScene, AgentOffTheMeshIsRefusedWithOneWarning) {
  ASSERT_TRUE(w.loadSceneText(json{{"objects",
                                    {boxObject("floor", {-5.0f, -0.5f, -5.0f}, {5.0f, 0.0f, 5.0f}),
                                     agentObject({40.0f, 0.0f, 40.0f})}}}
                                  .dump()));
  agent = w->find("npc")->getComponent<NavMeshAgent>();
  // Thirty frames of failing to join must still leave a single warning, so the attempts may not
  // log every frame.
  w.frames(30);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->setDestination({0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(agent->remainingDistance(), 0.0f);
  EXPECT_EQ(test::loggedCount("no navigation mesh near"), 1u);
  // Brought onto the floor by code, it joins.
  body().setPosition({1.0f, 0.0f, 1.0f});
  w.frame();
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavAgentScene, AgentKeptAcrossALoadStartsAfreshOnTheNewMesh) {
  load();
  ASSERT_TRUE(agent->setDestination(kGoal));
  w.frames(30);
  // Must come before the next load, as the new scene text holds no npc. The agent pointer stays in
  // use afterwards without another lookup.
  agent->gameObject().keepAcrossLoads();
  // The next scene has an open floor where the maze was; the object is put in a corner.
  const Vec3 arrival{8.0f, 0.0f, 8.0f};
  body().setPosition(arrival);
  ASSERT_TRUE(w.loadSceneText(
      json{{"objects", {boxObject("floor", {-10.0f, -0.5f, -10.0f}, {10.0f, 0.0f, 10.0f})}}}
          .dump()));
  w.frames(5);
  EXPECT_TRUE(agent->isOnNavMesh());
  // The old path led through the maze, so it has to be dropped along with the old mesh.
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(distanceXZ(body().position(), arrival), 0.05f);
  EXPECT_EQ(test::loggedCount("no navigation mesh near"), 0u);
}

TEST(NavigationSystem, GeometryProvidersFeedTheBuildAndRebuildKeepsDestinations) {
  TestWorld w;
  NavigationSystem& nav = w->system<NavigationSystem>();
  // The returned id is kept because removing the provider at the end needs it.
  const int floor = nav.addGeometryProvider([](NavMeshSource& s) {
    s.walkable.addBoxBetween({-6, -0.5f, -6}, {6, 0, 6});
  });
  // A solid block in the middle, never stood on: it still carves a hole.
  nav.addGeometryProvider([](NavMeshSource& s) {
    s.obstacles.addBoxBetween({-1, 0, -1}, {1, 1, 1});
  });
  GameObject& npc = w.make("npc");
  npc.transform().setPosition({-4, 0, 0});
  NavMeshAgent* agent = &npc.addComponent<NavMeshAgent>();
  // No rebuild or frame has run yet, so this call succeeds only if the mesh is built and the agent
  // placed on demand. The mesh checks therefore follow it.
  ASSERT_TRUE(agent->setDestination({4, 0, 0}));
  ASSERT_NE(nav.mesh(), nullptr);
  EXPECT_FALSE(nav.mesh()->isOnMesh({0, 0, 0}));
  w.frames(30);
  const Vec3 before = npc.transform().position();

  // A doorway volume from a geometry box can be closed on the rebuilt mesh.
  GameObject& door = w.make("door");
  door.transform().setPosition({4, 0.5f, 4});
  auto& mark = door.addComponent<NavMeshGeometry>();
  mark.kind = NavGeometryKind::Doorway;
  // Centred at (4, 0.5, 4), this covers 3.2 to 4.8 in x and z and -0.5 to 1.5 in y, so it crosses
  // the floor surface and encloses the box blocked below.
  mark.size = {1.6f, 2, 1.6f};
  ASSERT_TRUE(nav.rebuild());
  EXPECT_GT(nav.mesh()->setBlocked({{3.5f, 0, 3.5f}, {4.5f, 2, 4.5f}}, true), 0);
  // The rebuild replaces the mesh under a walking agent. It must be back on the mesh before
  // another frame runs, in the same place and with the same destination.
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_LT(distanceXZ(npc.transform().position(), before), 0.05f);
  EXPECT_LT(glm::distance(agent->destination(), Vec3(4, 0, 0)), 0.2f);
  // Allows up to 10 s and ends early on arrival. The destination is not set again, so getting
  // there proves it outlived the rebuild.
  for (int i = 0; i < 600 && distanceXZ(npc.transform().position(), {4, 0, 0}) > 0.1f; ++i)
    w.frame();
  EXPECT_LT(distanceXZ(npc.transform().position(), {4, 0, 0}), 0.1f);

  nav.removeGeometryProvider(floor);
  // Without the floor just the obstacle and the doorway remain, with nothing to stand on. The
  // rebuild reports failure and leaves no mesh instead of keeping the previous one.
  EXPECT_FALSE(nav.rebuild());
  EXPECT_EQ(nav.mesh(), nullptr);
  EXPECT_FALSE(agent->isOnNavMesh());
}

TEST(NavigationSystem, ReadsTheSceneSettingsAndWarnsAboutWhatItCannotUse) {
  // Set up before the parse, because fromJson logs the two warnings checked at the end.
  LogCapture capture;
  const SceneNavSettings s = SceneNavSettings::fromJson(json::parse(
      R"({"agentRadius": 0.3, "maxClimb": 0.25, "cellSize": 0.1, "tileSize": 32, "partition": "layers",
                      "maxAgents": 16, "baked": "navmesh/x.bin", "agentHight": 2, "maxSlope": "steep"})"));
  EXPECT_EQ(s.build.agentRadius, 0.3f);
  EXPECT_EQ(s.build.agentMaxClimb, 0.25f);
  EXPECT_EQ(s.build.cellSize, 0.1f);
  EXPECT_EQ(s.build.tileSize, 32);
  EXPECT_EQ(s.build.partition, NavPartition::Layers);
  EXPECT_EQ(s.maxAgents, 16);
  EXPECT_EQ(s.baked, "navmesh/x.bin");
  // A value of the wrong type leaves the default in place, and neither it nor the misspelt key
  // stops the other keys from being read.
  EXPECT_EQ(s.build.agentMaxSlope, NavMeshSettings{}.agentMaxSlope);
  EXPECT_TRUE(test::logged("unknown key \"agentHight\""));
  EXPECT_TRUE(test::logged("\"maxSlope\" must be a number"));
}

// Scenes that name a baked mesh, with the content folder in a scratch directory.
class NavBakedScene : public NavAgentScene {
 protected:
  // Runs after the members are constructed, so the scratch directory exists and TestWorld is
  // already there before the root changes.
  void SetUp() override {
    Content::setRoot(dir.string());  // TestWorld puts the old root back
  }
  NavigationSystem& nav() { return *w->findSystem<NavigationSystem>(); }
  // Has to name the same file as the baked entry in settings, which is relative to the content
  // root; this one is the full path for writing and damaging it.
  std::filesystem::path file() const { return dir / "navmesh" / "maze.bin"; }

  test::TempDir dir{"ah-navbake"};
  const json settings{{"agentRadius", 0.35f}, {"baked", "navmesh/maze.bin"}};
};

TEST_F(NavBakedScene, BakedFileRoundTripsThroughTheSceneSettings) {
  load({}, settings);
  EXPECT_TRUE(test::logged("baked mesh 'navmesh/maze.bin' is missing"));
  EXPECT_FALSE(nav().loadedBaked());
  // Bakes the world just loaded, whose mesh was built from the scene because the file did not
  // exist yet.
  ASSERT_TRUE(NavigationSystem::bakeScene(w.world(), file()));
  const int polygons = nav().mesh()->polygonCount();

  // Drops the missing-file warning from the first load, which would otherwise fail the loop that
  // allows nothing at Warning level or above.
  Log::clear();
  load({}, settings);
  EXPECT_TRUE(nav().loadedBaked());
  EXPECT_EQ(nav().mesh()->polygonCount(), polygons);
  EXPECT_EQ(nav().mesh()->settings().agentRadius, 0.35f);
  for (const auto& e : Log::entries()) EXPECT_LT(e.level, LogLevel::Warning) << e.message;
  ASSERT_TRUE(agent->setDestination(kGoal));
  EXPECT_TRUE(runUntil(20.0f, [&] { return arrived(); }));
  EXPECT_LT(distanceXZ(body().position(), kGoal), 0.1f);

  // Baked for other settings: stale, so the scene is built instead.
  load({}, {{"agentRadius", 0.45f}, {"baked", "navmesh/maze.bin"}});
  EXPECT_TRUE(test::logged("was made with other settings"));
  EXPECT_FALSE(nav().loadedBaked());
  EXPECT_EQ(nav().mesh()->settings().agentRadius, 0.45f);
}

TEST_F(NavBakedScene, DamagedBakedFileIsWarnedAboutAndTheSceneBuilt) {
  load({}, settings);
  ASSERT_TRUE(NavigationSystem::bakeScene(w.world(), file()));
  const auto size = std::filesystem::file_size(file());
  std::ifstream in(file(), std::ios::binary);
  // The intact bytes stay in memory, so each case damages a fresh copy and not the result of the
  // case before.
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  // Closed before the loop truncates and rewrites the same file.
  in.close();
  struct Damage {
    const char* what;
    std::function<std::string(std::string)> apply;
  };
  const Damage damages[] = {
      {"a flipped byte",
       [](std::string b) {
         // XOR with a non-zero mask always changes the byte, whatever its value. The length stays
         // the same, so a size check alone would not notice.
         b[b.size() / 2] ^= 0x5a;
         return b;
       }},
      {"cut short", [size](std::string b) { return b.substr(0, size / 3); }},
      {"not a mesh", [](std::string) { return std::string("hello, this is not a mesh"); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before load reads it.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << d.apply(good);
    Log::clear();
    load({}, settings);
    EXPECT_TRUE(test::logged("baked mesh 'navmesh/maze.bin' cannot be used"));
    EXPECT_FALSE(nav().loadedBaked());
    // Falling back to a scene build means a bad file costs a warning, not navigation: a mesh
    // exists and accepts a destination.
    ASSERT_NE(nav().mesh(), nullptr);
    EXPECT_TRUE(agent->setDestination(kGoal));
  }
}

}  // namespace
}  // namespace ah

namespace ah {
namespace {

// The same maze made of physics colliders only: level geometry needs no navigation markers.
json colliderBox(const std::string& name, const Vec3& min, const Vec3& max, bool dynamic = false) {
  // Same corner-to-centre conversion as boxObject, but the result carries a collider and no
  // navigation component.
  const Vec3 c = (min + max) * 0.5f, s = max - min;
  json comps = {{{"type", "BoxCollider"}, {"size", {s.x, s.y, s.z}}}};
  if (dynamic) comps.push_back({{"type", "RigidBody"}});
  return {{"name", name}, {"position", {c.x, c.y, c.z}}, {"components", comps}};
}

std::string colliderMaze(json navigation = nullptr) {
  // Wall B is a mesh collider built from a box, rotated a quarter turn to check transforms.
  const Vec3 bc = (kWallB.min + kWallB.max) * 0.5f, bs = kWallB.max - kWallB.min;
  json wallB = {{"name", "wallB"},
                {"position", {bc.x, bc.y, bc.z}},
                {"rotation", {0, 90, 0}},
                {"components", {{{"type", "MeshCollider"}, {"boxes", {{{"size", {bs.z, bs.y, bs.x}}}}}}}}};
  json scene{{"objects",
              {colliderBox("floor", {-10.0f, -0.5f, -10.0f}, {10.0f, 0.0f, 10.0f}),
               colliderBox("wallA", kWallA.min, kWallA.max), wallB,
               // A crate with a rigid body is a prop, not level geometry: no hole in the mesh.
               colliderBox("crate", {-1, 0, 4}, {1, 2, 6}, true),
               agentObject(kStart)}}};
  if (!navigation.is_null()) scene["settings"] = {{"navigation", navigation}};
  return scene.dump();
}

TEST(NavStaticColliders, MeshComesFromStaticCollidersAndAgentsWalkRoundThem) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(colliderMaze())) << w.lastError();
  auto& nav = *w->findSystem<NavigationSystem>();
  ASSERT_TRUE(nav.mesh());
  EXPECT_TRUE(nav.mesh()->isOnMesh({0, 0, 5}, 0.5f)) << "the dynamic crate cuts no hole";
  // With the rotation ignored, wall B would cover x 1.8 to 2.2 and z -6 to 10, leaving this point
  // walkable. It is off the mesh only when the transform is applied.
  EXPECT_FALSE(nav.mesh()->isOnMesh({-3, 0, 2}, 0.5f)) << "the rotated mesh wall does";
  auto* agent = w->find("npc")->getComponent<NavMeshAgent>();
  ASSERT_TRUE(agent->setDestination(kGoal));
  bool passedGapA = false;
  // Ends on distance alone, within 20 s; the gap flag works as in the first maze test, proving a
  // detour round wall A.
  for (int i = 0; i < 20 * 60 && distanceXZ(agent->transform().position(), kGoal) > 0.3f; ++i) {
    w.frame();
    const Vec3 p = agent->transform().position();
    if (std::abs(p.z + 2.0f) < 0.3f) passedGapA = p.x > 6.0f;
  }
  EXPECT_LT(distanceXZ(agent->transform().position(), kGoal), 0.3f);
  EXPECT_TRUE(passedGapA);
}

TEST(NavStaticColliders, SceneCanTurnThemOff) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(colliderMaze({{"staticColliders", false}}))) << w.lastError();
  // The scene has no NavMeshGeometry, so with colliders ignored there is no source left and the
  // mesh stays null.
  EXPECT_FALSE(w->findSystem<NavigationSystem>()->mesh()) << "nothing else to build from";
}

}  // namespace
}  // namespace ah
