/*
 * Checks that a walker visits its points in order, starts over after the last one, and copes with
 * unusable points, a missing agent and a start index that is too large. The scenes come from one
 * builder, which varies the points, the agent and extra fields. The tests step the world and
 * follow the index of the point the walker is heading for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "kits/common/Wanderer.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// A warning or an error was logged (info lines, such as the mesh being built, are fine).
bool anyProblem() {
  return std::any_of(Log::entries().begin(), Log::entries().end(), [](const LogEntry& e) {
    return e.level == LogLevel::Warning || e.level == LogLevel::Error;
  });
}

// A 12 m square floor with an agent at its middle going round the given points.
std::string loopScene(const std::string& points,
                      const std::string& agent = R"({"type": "NavMeshAgent", "speed": 4},)",
                      const std::string& extra = "") {
  // The agent and extra strings bring their own trailing commas, so leaving either empty still
  // gives valid JSON. The floor's centre at -0.25 plus half its 0.5 m thickness puts its top at y
  // = 0.
  return R"({"objects": [
    {"name": "floor", "position": [0, -0.25, 0],
     "components": [{"type": "NavMeshGeometry", "size": [12, 0.5, 12]}]},
    {"name": "walker", "position": [0, 0, 0], "components": [)" +
         agent + R"({"type": "Wanderer", "arriveDistance": 0.3, )" + extra + R"("points": )" + points +
         R"(}]}]})";
}

// Height is left out, so a walker standing slightly above or below a point still counts as being
// on it.
float distanceXZ(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

TEST(Wanderer, GoesRoundItsPointsInOrderAndStartsOver) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadSceneText(loopScene("[[4, 0, 0], [0, 0, 4], [-4, 0, 0]]"))) << w.lastError();
  GameObject* walker = w->find("walker");
  auto* wanderer = walker->getComponent<Wanderer>();
  const std::vector<Vec3> points = {{4, 0, 0}, {0, 0, 4}, {-4, 0, 0}};
  std::vector<int> reached;
  int last = -1;
  // Five legs are about 4 + 5.7 + 5.7 + 8 + 5.7 = 29 m, some 7 s at 4 m/s, so 1200 frames leave
  // ample time.
  for (int f = 0; f < 60 * 20 && reached.size() < 5; ++f) {
    w.frame();
    const int now = wanderer->current();
    // A change of index means that the previous point was reached; last is -1 until a first index
    // has been seen.
    if (now != last && last >= 0) {
      // Moving on only once the previous point is under foot.
      EXPECT_LT(distanceXZ(walker->transform().position(), points[static_cast<size_t>(last)]), 0.6f);
      reached.push_back(last);
    }
    last = now;
  }
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_FALSE(anyProblem());
}

TEST(Wanderer, SkipsPointsOffTheMeshAndNeedsAnAgent) {
  struct Case {
    const char* what;
    std::string scene;
    const char* warning;
    int firstPoint;
  };
  // The floor reaches 6 m from its middle, so a point at 60 is off it and the walker begins with
  // point 1. Without an agent the index stays -1. Start index 3 with two points wraps to 3 % 2 =
  // 1.
  const Case cases[] = {
      {"point far off the floor", loopScene("[[60, 0, 60], [3, 0, 3]]"), "point 0 is off", 1},
      {"no agent", loopScene("[[3, 0, 3]]", ""), "needs a NavMeshAgent", -1},
      {"start index past the end wraps",
       loopScene("[[3, 0, 3], [-3, 0, -3]]", R"({"type": "NavMeshAgent"},)", R"("startIndex": 3, )"),
       nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestWorld w;
    ASSERT_TRUE(w.loadSceneText(c.scene)) << w.lastError();
    w.frame();
    EXPECT_EQ(w->find("walker")->getComponent<Wanderer>()->current(), c.firstPoint);
    // A case without a warning text must leave the log free of warnings and errors.
    if (c.warning) {
      EXPECT_TRUE(std::any_of(Log::entries().begin(), Log::entries().end(), [&](const LogEntry& e) {
        return e.level == LogLevel::Warning && e.message.find(c.warning) != std::string::npos;
      }));
    } else {
      EXPECT_FALSE(anyProblem());
    }
  }
}

}  // namespace
}  // namespace ah
