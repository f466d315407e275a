#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "tests/support/NavMazeFixture.h"

namespace ah {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class NavCrowdMaze : public test::NavMazeTest {
 protected:
  void SetUp() override {
    auto crowd = NavCrowd::create(*mesh_, 16);
    ASSERT_TRUE(crowd.has_value());
    crowd_.emplace(std::move(*crowd));
  }

  // Steps at 60 Hz for at most `seconds`, until `done` holds; checks each frame that no agent
  // stands inside a wall. Returns whether `done` was reached.
  bool run(float seconds, const std::function<bool()>& done, const std::vector<NavAgentId>& agents = {}) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      if (done && done()) return true;
      crowd_->update(kStep);
      for (NavAgentId id : agents) {
        for (const NavVolume& wall : level_->walls) {
          EXPECT_FALSE(test::insideXZ(wall, crowd_->position(id))) << "frame " << i;
        }
      }
    }
    return done && done();
  }

  std::optional<NavCrowd> crowd_;
};

TEST_F(NavCrowdMaze, ReachesTheGoalAndStopsWithinItsStoppingDistance) {
  for (float stopping : {0.0f, 1.0f, 3.0f}) {
    SCOPED_TRACE(stopping);
    NavAgentParams params;
    params.stoppingDistance = stopping;
    const NavAgentId id = crowd_->addAgent(level_->start, params);
    ASSERT_TRUE(id.valid());
    ASSERT_TRUE(crowd_->setDestination(id, level_->goal));
    EXPECT_FALSE(crowd_->hasArrived(id));
    // About 30 m of path at 3.5 m/s.
    ASSERT_TRUE(run(20.0f, [&] { return crowd_->hasArrived(id); }, {id}));
    EXPECT_EQ(crowd_->pathStatus(id), NavPathStatus::Complete);
    const float left = crowd_->remainingDistance(id);
    EXPECT_LE(left, std::max(stopping, 0.05f));
    const float toGoal = glm::distance(crowd_->position(id), level_->goal);
    EXPECT_LE(toGoal, stopping + 0.15f);
    // It stops where the stopping distance begins, not at the goal.
    EXPECT_GE(toGoal, stopping - 0.3f);
    EXPECT_EQ(crowd_->velocity(id), glm::vec3(0.0f));
    const glm::vec3 stoppedAt = crowd_->position(id);
    run(1.0f, nullptr);
    EXPECT_LT(glm::distance(crowd_->position(id), stoppedAt), 1e-4f) << "it stays stopped";
    EXPECT_TRUE(crowd_->hasArrived(id));
    crowd_->removeAgent(id);
  }
}

TEST_F(NavCrowdMaze, DestinationOffTheMeshGoesToTheNearestPoint) {
  const NavAgentId id = crowd_->addAgent({0.0f, 0.0f, 6.0f});
  // A metre past the floor's east edge, north of wall B.
  const glm::vec3 past(11.0f, 0.0f, 6.0f);
  ASSERT_TRUE(crowd_->setDestination(id, past));
  const glm::vec3 onMesh = *mesh_->nearestPoint(past);
  ASSERT_TRUE(crowd_->destination(id).has_value());
  EXPECT_LT(glm::distance(*crowd_->destination(id), onMesh), 1e-4f);
  EXPECT_LT(onMesh.x, 10.0f);
  ASSERT_TRUE(run(10.0f, [&] { return crowd_->hasArrived(id); }));
  EXPECT_LT(glm::distance(crowd_->position(id), onMesh), 0.1f);

  // Nothing near enough: refused, and the old destination stands.
  EXPECT_FALSE(crowd_->setDestination(id, {60.0f, 0.0f, 0.0f}));
  EXPECT_LT(glm::distance(*crowd_->destination(id), onMesh), 1e-4f);
  EXPECT_TRUE(crowd_->hasArrived(id));
}

TEST_F(NavCrowdMaze, StopHaltsAtOnceAndResumeCarriesOn) {
  const NavAgentId id = crowd_->addAgent(level_->start);
  ASSERT_TRUE(crowd_->setDestination(id, level_->goal));
  run(1.0f, nullptr);
  EXPECT_GT(glm::length(crowd_->velocity(id)), 2.0f);
  const float leftBefore = crowd_->remainingDistance(id);

  crowd_->stop(id);
  EXPECT_TRUE(crowd_->isStopped(id));
  EXPECT_EQ(crowd_->velocity(id), glm::vec3(0.0f));
  const glm::vec3 stoppedAt = crowd_->position(id);
  run(1.0f, nullptr);
  EXPECT_LT(glm::distance(crowd_->position(id), stoppedAt), 1e-4f);
  EXPECT_FALSE(crowd_->pathPending(id));
  EXPECT_FALSE(crowd_->hasArrived(id));
  EXPECT_NEAR(crowd_->remainingDistance(id), leftBefore, 0.5f) << "the path left is kept while stopped";
  // A new destination while stopped is kept for later, not walked to.
  ASSERT_TRUE(crowd_->setDestination(id, level_->goal));
  run(0.5f, nullptr);
  EXPECT_LT(glm::distance(crowd_->position(id), stoppedAt), 1e-4f);

  crowd_->resume(id);
  EXPECT_FALSE(crowd_->isStopped(id));
  ASSERT_TRUE(run(20.0f, [&] { return crowd_->hasArrived(id); }, {id}));
  EXPECT_LT(glm::distance(crowd_->position(id), level_->goal), 0.15f);
}

TEST_F(NavCrowdMaze, WarpTeleportsOntoTheMeshAndReplans) {
  const NavAgentId id = crowd_->addAgent(level_->start);
  ASSERT_TRUE(crowd_->setDestination(id, level_->goal));
  run(0.5f, nullptr);

  // Into the north room, from a little above the floor: no walk through the walls.
  ASSERT_TRUE(crowd_->warp(id, {-8.0f, 1.0f, 8.0f}));
  EXPECT_NEAR(crowd_->position(id).x, -8.0f, 1e-3f);
  EXPECT_NEAR(crowd_->position(id).z, 8.0f, 1e-3f);
  EXPECT_NEAR(crowd_->position(id).y, 0.0f, 0.2f);
  EXPECT_EQ(crowd_->velocity(id), glm::vec3(0.0f));
  // The kept destination is planned from the new place: now about 8 m, straight.
  run(0.1f, nullptr);
  EXPECT_LT(crowd_->remainingDistance(id), 8.5f);
  ASSERT_TRUE(run(5.0f, [&] { return crowd_->hasArrived(id); }, {id}));

  const glm::vec3 before = crowd_->position(id);
  EXPECT_FALSE(crowd_->warp(id, {60.0f, 0.0f, 0.0f}));
  EXPECT_EQ(crowd_->position(id), before);
  // A target inside a wall lands beside it.
  ASSERT_TRUE(crowd_->warp(id, {0.0f, 0.0f, -3.0f}));
  for (const NavVolume& wall : level_->walls) EXPECT_FALSE(test::insideXZ(wall, crowd_->position(id)));
}

TEST_F(NavCrowdMaze, PathIsPendingUntilPlannedThenRemainingFollowsThePath) {
  const NavAgentId id = crowd_->addAgent(level_->start);
  EXPECT_EQ(crowd_->remainingDistance(id), 0.0f);
  EXPECT_EQ(crowd_->pathStatus(id), NavPathStatus::None);
  ASSERT_TRUE(crowd_->setDestination(id, level_->goal));
  EXPECT_TRUE(crowd_->pathPending(id));
  EXPECT_EQ(crowd_->pathStatus(id), NavPathStatus::None);
  const float straight = glm::distance(crowd_->position(id), *crowd_->destination(id));
  EXPECT_FLOAT_EQ(crowd_->remainingDistance(id), straight);

  ASSERT_TRUE(run(1.0f, [&] { return !crowd_->pathPending(id); }));
  EXPECT_EQ(crowd_->pathStatus(id), NavPathStatus::Complete);
  const float planned = mesh_->findPath(crowd_->position(id), level_->goal).length();
  EXPECT_NEAR(crowd_->remainingDistance(id), planned, 0.5f);
  EXPECT_GT(crowd_->remainingDistance(id), straight + 10.0f);
  // It shrinks as the agent walks.
  run(1.0f, nullptr);
  EXPECT_NEAR(crowd_->remainingDistance(id), planned - 3.5f, 1.0f);

  crowd_->clearDestination(id);
  EXPECT_FALSE(crowd_->destination(id).has_value());
  EXPECT_EQ(crowd_->remainingDistance(id), 0.0f);
  run(1.0f, nullptr);
  EXPECT_LT(glm::length(crowd_->velocity(id)), 1e-3f) << "brakes to a halt";
}

TEST_F(NavCrowdMaze, SpeedChangesEveryFrameAreHonoured) {
  const NavAgentId id = crowd_->addAgent(level_->start);
  ASSERT_TRUE(crowd_->setDestination(id, level_->goal));
  float fastest = 0.0f, speed = 0.0f;
  for (int frame = 0; frame < 240; ++frame) {
    // The walk speed ramps from 1 to 2.5 m/s, as a controller's mode would set it.
    speed = 1.0f + 1.5f * static_cast<float>(frame) / 239.0f;
    crowd_->setMaxSpeed(id, speed);
    crowd_->update(kStep);
    const float now = glm::length(crowd_->velocity(id));
    EXPECT_LE(now, speed + 1e-3f) << "frame " << frame;
    fastest = std::max(fastest, now);
  }
  EXPECT_GT(fastest, 2.0f);
  EXPECT_FLOAT_EQ(crowd_->params(id).maxSpeed, speed);

  crowd_->setMaxSpeed(id, 0.0f);
  run(0.5f, nullptr);
  const glm::vec3 halted = crowd_->position(id);
  run(0.5f, nullptr);
  EXPECT_LT(glm::distance(crowd_->position(id), halted), 1e-3f);
  EXPECT_FALSE(crowd_->hasArrived(id));
}

TEST_F(NavCrowdMaze, ClosedDoorwayLeavesAPartialPath) {
  test::MazeLevel level = test::mazeLevel();
  auto mesh = NavMeshBuilder().build(level.source);
  ASSERT_TRUE(mesh.has_value());
  ASSERT_GT(mesh->setBlocked(level.doorwayA, true), 0);
  auto crowd = NavCrowd::create(*mesh);
  ASSERT_TRUE(crowd.has_value());
  const NavAgentId id = crowd->addAgent(level.start);
  ASSERT_TRUE(crowd->setDestination(id, level.goal));
  for (int i = 0; i < 600 && !crowd->hasArrived(id); ++i) crowd->update(kStep);
  ASSERT_TRUE(crowd->hasArrived(id));
  EXPECT_EQ(crowd->pathStatus(id), NavPathStatus::Partial);
  EXPECT_LT(crowd->position(id).z, -3.0f) << "it waits south of wall A";

  mesh->setBlocked(level.doorwayA, false);
  ASSERT_TRUE(crowd->setDestination(id, level.goal));
  for (int i = 0; i < 1200 && !crowd->hasArrived(id); ++i) crowd->update(kStep);
  ASSERT_TRUE(crowd->hasArrived(id));
  EXPECT_EQ(crowd->pathStatus(id), NavPathStatus::Complete);
  EXPECT_LT(glm::distance(crowd->position(id), level.goal), 0.15f);
}

// A doorway closed while an agent stands in it: from the next step on the agent stands on
// open floor (at the doorway's edge), and it still gets where it can.
TEST_F(NavCrowdMaze, DoorwayClosedUnderAnAgentPutsItBackOnOpenFloor) {
  test::MazeLevel level = test::mazeLevel();
  auto mesh = NavMeshBuilder().build(level.source);
  ASSERT_TRUE(mesh.has_value());
  auto crowd = NavCrowd::create(*mesh);
  ASSERT_TRUE(crowd.has_value());
  const NavAgentId id = crowd->addAgent(level.start);
  ASSERT_TRUE(crowd->setDestination(id, level.goal));
  const auto inDoorway = [&] { return test::insideXZ(level.doorwayA, crowd->position(id)); };
  for (int i = 0; i < 600 && !inDoorway(); ++i) crowd->update(kStep);
  ASSERT_TRUE(inDoorway());
  ASSERT_GT(mesh->setBlocked(level.doorwayA, true), 0);
  ASSERT_FALSE(mesh->isOnMesh(crowd->position(id))) << "the doorway's floor is closed under it";
  for (int i = 0; i < 1200 && !crowd->hasArrived(id); ++i) {
    crowd->update(kStep);
    EXPECT_FALSE(inDoorway()) << "frame " << i;
  }
  EXPECT_TRUE(crowd->hasArrived(id));
}

TEST_F(NavCrowdMaze, AgentsPassEachOtherWithoutOverlapping) {
  // Face to face in the south room, each heading for the other's place.
  const glm::vec3 west(-6.0f, 0.0f, -7.0f), east(6.0f, 0.0f, -7.0f);
  const NavAgentId a = crowd_->addAgent(west), b = crowd_->addAgent(east);
  ASSERT_TRUE(crowd_->setDestination(a, east));
  ASSERT_TRUE(crowd_->setDestination(b, west));
  float closest = 1e9f;
  for (int i = 0; i < 600 && !(crowd_->hasArrived(a) && crowd_->hasArrived(b)); ++i) {
    crowd_->update(kStep);
    closest = std::min(closest, glm::distance(crowd_->position(a), crowd_->position(b)));
  }
  EXPECT_TRUE(crowd_->hasArrived(a));
  EXPECT_TRUE(crowd_->hasArrived(b));
  // Two radii of 0.4; a little give for the crowd's soft collisions.
  EXPECT_GT(closest, 0.7f);
}

// Agents crossing paths, on a narrow corridor and as two files through each other in a room:
// each must reach its goal and no two may overlap on the way (two radii of 0.4, a little give
// for the crowd's soft collisions).
TEST(NavCrowdTraffic, AgentsReachTheirGoalsWithoutOverlapping) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> floors;  // pairs of box corners
    std::vector<std::pair<glm::vec3, glm::vec3>> walks;
    // In a tight crowd the last to arrive push the first a little off their goals, so they
    // need not all count as arrived; each must still end near its own.
    bool allArrive = true;
  };
  std::vector<Case> cases;
  // 2.4 m wide: the mesh left (eroded by a radius each side) has room for two abreast. Nearly
  // head on; exactly on one line the two would wait on each other.
  cases.push_back({"head on in a corridor",
                   {{-8.0f, -0.2f, -1.2f}, {8.0f, 0.0f, 1.2f}},
                   {{{-7.0f, 0.0f, 0.1f}, {7.0f, 0.0f, 0.1f}}, {{7.0f, 0.0f, -0.1f}, {-7.0f, 0.0f, -0.1f}}}});
  Case files{"two files through each other", {{-8.0f, -0.2f, -5.5f}, {8.0f, 0.0f, 5.5f}}, {}};
  // 1.5 m between lanes (closer, arrived agents push the last ones off their goals), the two
  // files' lanes alternating.
  for (int i = 0; i < 7; ++i) {
    const float z = -4.5f + 1.5f * static_cast<float>(i), x = i % 2 ? 6.0f : -6.0f;
    files.walks.push_back({{x, 0.0f, z}, {-x, 0.0f, z}});
  }
  cases.push_back(files);
  // Two blocks of twelve, three abreast and 1.8 m apart, crossing head on: every agent has
  // several neighbours in range at once, as in a crowd.
  Case blocks{"two blocks through each other", {{-9.0f, -0.2f, -5.5f}, {9.0f, 0.0f, 5.5f}}, {}, false};
  for (int row = 0; row < 4; ++row) {
    for (int lane = 0; lane < 3; ++lane) {
      const float x = 2.0f + 1.8f * static_cast<float>(row), z = -1.8f + 1.8f * static_cast<float>(lane);
      blocks.walks.push_back({{-x, 0.0f, z + 0.3f}, {x, 0.0f, z + 0.3f}});
      blocks.walks.push_back({{x, 0.0f, z - 0.3f}, {-x, 0.0f, z - 0.3f}});
    }
  }
  cases.push_back(blocks);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshSource source;
    for (size_t i = 0; i + 1 < c.floors.size(); i += 2) source.walkable.addBoxBetween(c.floors[i], c.floors[i + 1]);
    auto mesh = NavMeshBuilder().build(source);
    ASSERT_TRUE(mesh.has_value());
    auto crowd = NavCrowd::create(*mesh, 32);
    ASSERT_TRUE(crowd.has_value());
    std::vector<NavAgentId> agents;
    for (const auto& [from, to] : c.walks) {
      agents.push_back(crowd->addAgent(from));
      ASSERT_TRUE(agents.back().valid());
      ASSERT_TRUE(crowd->setDestination(agents.back(), to));
    }
    const auto allArrived = [&] {
      return std::all_of(agents.begin(), agents.end(), [&](NavAgentId id) { return crowd->hasArrived(id); });
    };
    float closest = 1e9f;
    for (int frame = 0; frame < 60 * 20 && !allArrived(); ++frame) {
      crowd->update(kStep);
      for (size_t a = 0; a < agents.size(); ++a) {
        for (size_t b = a + 1; b < agents.size(); ++b) {
          closest = std::min(closest, glm::distance(crowd->position(agents[a]), crowd->position(agents[b])));
        }
      }
    }
    if (c.allArrive) {
      EXPECT_TRUE(allArrived());
    }
    EXPECT_GT(closest, 0.7f);
    for (size_t i = 0; i < agents.size(); ++i) {
      EXPECT_LT(glm::distance(crowd->position(agents[i]), c.walks[i].second), 0.4f) << "agent " << i;
    }
  }
}

TEST_F(NavCrowdMaze, RemovedAgentsReadAsGone) {
  const NavAgentId a = crowd_->addAgent(level_->start);
  ASSERT_TRUE(a.valid());
  EXPECT_EQ(crowd_->agentCount(), 1);
  crowd_->removeAgent(a);
  EXPECT_FALSE(crowd_->contains(a));
  EXPECT_EQ(crowd_->agentCount(), 0);
  // The slot is reused, but the old handle does not reach the new agent.
  const NavAgentId b = crowd_->addAgent(level_->goal);
  ASSERT_TRUE(b.valid());
  EXPECT_NE(a, b);
  EXPECT_FALSE(crowd_->contains(a));
  EXPECT_FALSE(crowd_->setDestination(a, level_->start));
  EXPECT_FALSE(crowd_->warp(a, level_->start));
  crowd_->removeAgent(a);
  EXPECT_TRUE(crowd_->contains(b));
  EXPECT_EQ(crowd_->agentCount(), 1);
  EXPECT_LT(glm::distance(crowd_->position(b), level_->goal), 0.2f);
}

TEST_F(NavCrowdMaze, RefusesAgentsItCannotPlace) {
  LogCapture capture;
  EXPECT_FALSE(crowd_->addAgent({60.0f, 0.0f, 0.0f}).valid());
  EXPECT_TRUE(Log::contains("Navigation crowd: no navigation mesh near (60, 0, 0) to place an agent",
                            LogLevel::Warning));

  auto small = NavCrowd::create(*mesh_, 2);
  ASSERT_TRUE(small.has_value());
  EXPECT_TRUE(small->addAgent(level_->start).valid());
  EXPECT_TRUE(small->addAgent(level_->goal).valid());
  EXPECT_FALSE(small->addAgent(level_->start).valid());
  EXPECT_TRUE(Log::contains("Navigation crowd: full (2 agents)", LogLevel::Warning));

  EXPECT_FALSE(NavCrowd::create(*mesh_, 0).has_value());
  EXPECT_TRUE(Log::contains("Navigation crowd: 0 agents of radius up to 1 makes no crowd", LogLevel::Error));
}

// A chased target moves a little every frame and the destination is set every frame. The goal
// is just across a long wall from the agent, and pillars cut the floor into many polygons, so
// the crowd's quick search cannot finish and plans the rest over several frames: a new
// destination each frame must not throw that plan away, or the agent waits at the wall.
TEST(NavCrowdLevel, DestinationSetEveryFrameStillGetsThere) {
  NavMeshSource source;
  source.walkable.addBoxBetween({-20.0f, -0.2f, -20.0f}, {20.0f, 0.0f, 20.0f});
  source.walkable.addBoxBetween({-20.0f, 0.0f, -0.2f}, {17.0f, 2.5f, 0.2f});
  for (float x = -18.0f; x < 18.0f; x += 2.5f) {
    for (float z = -18.5f; z < 19.0f; z += 2.5f) {
      if (std::abs(z) > 1.0f) source.walkable.addBox({x, 1.0f, z}, {0.25f, 1.0f, 0.25f});
    }
  }
  auto mesh = NavMeshBuilder().build(source);
  ASSERT_TRUE(mesh.has_value());
  auto crowd = NavCrowd::create(*mesh);
  ASSERT_TRUE(crowd.has_value());
  const glm::vec3 start(-15.0f, 0.0f, -1.0f), goal(-15.0f, 0.0f, 1.0f);
  const NavAgentId id = crowd->addAgent(start);
  ASSERT_EQ(mesh->findPath(start, goal).status, NavPathStatus::Complete);
  // About 70 m of path at 3.5 m/s.
  bool reached = false;
  for (int frame = 0; frame < 60 * 40 && !reached; ++frame) {
    const float sway = 0.3f * std::sin(static_cast<float>(frame) * 0.2f);
    ASSERT_TRUE(crowd->setDestination(id, goal + glm::vec3(sway, 0.0f, 0.0f)));
    crowd->update(kStep);
    reached = glm::distance(crowd->position(id), goal) < 0.8f;
  }
  EXPECT_TRUE(reached) << "stuck at " << crowd->position(id).x << ", " << crowd->position(id).z;
}

}  // namespace
}  // namespace ah
