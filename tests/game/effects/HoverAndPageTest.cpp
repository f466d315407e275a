/*
 * Runs the flydistance and pageposition components in small worlds, most of them seeded by a loop
 * counter, and judges them after whole frames. A flyer is read through the baseOffset of the
 * NavMeshAgent on the same object, the page through its world position and rotation after one
 * frame. SCOPED_TRACE or the failure message names the seed, so a failing run can be repeated
 * alone.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/navigation/NavMeshAgent.h"
#include "game/effects/flydistance.h"
#include "game/effects/pageposition.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

TEST(flydistance, AgentsHoverOnSmoothCurvesInsideTheirRange) {
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    test::TestWorld w(1.0f / 60.0f, seed);
    std::vector<NavMeshAgent*> agents;
    std::vector<flydistance*> flyers;
    for (int i = 0; i < 3; ++i) {
      GameObject& o = w.make(fmt::format("flyer {}", i));
      agents.push_back(&o.addComponent<NavMeshAgent>());
      flyers.push_back(&o.addComponent<flydistance>());
    }
    w.frame();
    for (flydistance* f : flyers) {
      // A float equals its own floor only when it is whole, so these three checks together ask for
      // a whole number from 0 to 65534.
      EXPECT_EQ(f->random_, std::floor(f->random_));
      EXPECT_GE(f->random_, 0.0f);
      EXPECT_LT(f->random_, 65535.0f);
    }
    // low starts above and high below every height the loop accepts, so the first frame replaces
    // both.
    std::vector<float> low(3, 1e9f), high(3, -1e9f), last(3);
    for (size_t i = 0; i < 3; ++i) last[i] = agents[i]->baseOffset;
    for (int frame = 0; frame < 600; ++frame) {
      w.frame();
      for (size_t i = 0; i < 3; ++i) {
        const float h = agents[i]->baseOffset;
        ASSERT_GE(h, -0.05f);
        ASSERT_LE(h, 5.0f);
        // Smooth: a frame moves it by a small part of the range.
        EXPECT_LT(std::abs(h - last[i]), 0.5f);
        last[i] = h;
        low[i] = std::min(low[i], h);
        high[i] = std::max(high[i], h);
      }
    }
    // Ten seconds of game time move every flyer, each on its own curve.
    for (size_t i = 0; i < 3; ++i) EXPECT_GT(high[i] - low[i], 0.1f) << i;
    EXPECT_NE(last[0], last[1]);
  }
}

TEST(flydistance, AnObjectWithoutAnAgentIsLeftAlone) {
  test::TestWorld w;
  GameObject& o = w.make("lamp");
  o.transform().setPosition({1, 2, 3});
  o.addComponent<flydistance>();
  w.frames(30);
  EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
  // The component must not add an agent of its own to make hovering possible.
  EXPECT_EQ(o.getComponent<NavMeshAgent>(), nullptr);
  EXPECT_TRUE(Log::entries().empty());
}

TEST(pageposition, ThePageLandsAtEachOfItsThreePlacesAboutAThirdOfTheTime) {
  const Vec3 places[] = {
      {24.105f, 11.374f, 0.0f}, {-12.56f, -15.94f, 0.0f}, {7.49f, 1.97f, -12.75f}};
  const Quat rotation = quatFromEuler({90, 270, 0});
  int counts[3] = {0, 0, 0};
  constexpr int kRuns = 600;
  for (uint64_t seed = 1; seed <= kRuns; ++seed) {
    test::TestWorld w(1.0f / 60.0f, seed);
    GameObject& parent = w.make("shelf");
    parent.transform().setPosition({100, 0, 0});  // positions are world positions
    GameObject& page = w.make("page", &parent);
    page.addComponent<pageposition>();
    w.frame();
    const Vec3 at = page.transform().position();
    // Stays -1 when no place lies within 0.001 of the page. Were the first place applied as a
    // local position, the shelf's offset would put the page at x = 124.105 and nothing would
    // match.
    int found = -1;
    for (int i = 0; i < 3; ++i) {
      if (glm::length(at - places[i]) < 1e-3f) found = i;
    }
    ASSERT_GE(found, 0) << "seed " << seed << " put the page at " << at.x << ", " << at.y << ", "
                        << at.z;
    ++counts[found];
    // q and -q are the same rotation, so the dot product may be near 1 or near -1; abs accepts
    // both.
    EXPECT_GT(std::abs(glm::dot(page.transform().rotation(), rotation)), 0.9999f);
  }
  // 200 expected each; 4 standard deviations either side.
  for (int c : counts) {
    // The standard deviation is sqrt(600 * 1/3 * 2/3), about 11.5, so four of them are about 46
    // either side of 200.
    EXPECT_GT(c, 155);
    EXPECT_LT(c, 245);
  }
}

}  // namespace
}  // namespace ah
