/*
 * Times whole world frames for a crowd of navigation agents on a two-storey level. Setup bakes the
 * mesh from the level's geometry, puts each agent at a random mesh point with another as its goal,
 * and runs 60 untimed frames. The timed loop rewrites speeds, sends arrived agents elsewhere and
 * steps the world.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "tests/support/NavLevels.h"

namespace {

// The crowd bench's load, run through the components: whole world frames of N agents that
// move their objects and have their walk speed written every frame, as the NPC controller does.
void BM_CrowdUpdateAgents(benchmark::State& state) {
  // Static, so repeated runs of the benchmark share one level and the provider below can use it
  // without a capture.
  static const ah::test::TwoStoreyLevel level = ah::test::twoStoreyLevel(100.0f);
  ah::LogCapture quiet;
  ah::World world;
  ah::World::setCurrent(&world);
  ah::NavigationSystem& nav = world.system<ah::NavigationSystem>();
  nav.addGeometryProvider([](ah::NavMeshSource& s) { s = level.source; });
  if (!nav.rebuild()) {
    state.SkipWithError("build failed");
    return;
  }
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(-45.0f, 45.0f);
  auto randomPoint = [&] {
    for (;;) {
      const glm::vec3 p(across(random), 0.0f, across(random));
      // Only points with z above 0 may be lifted to the upper floor, about half of them.
      const glm::vec3 probe = p.z > 0.0f && random() % 2 ? p + glm::vec3(0.0f, 3.5f, 0.0f) : p;
      // The search reaches 0.5 vertically, far less than the 3.5 lift, so a miss draws again
      // instead of landing on the other floor.
      if (auto onMesh = nav.mesh()->nearestPoint(probe, {1.0f, 0.5f, 1.0f})) return *onMesh;
    }
  };
  std::vector<ah::NavMeshAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    ah::GameObject& npc = world.createObject("npc");
    npc.transform().setPosition(randomPoint());
    auto& agent = npc.addComponent<ah::NavMeshAgent>();
    agent.setDestination(randomPoint());
    agents.push_back(&agent);
  }
  for (int i = 0; i < 60; ++i) world.step(1.0f / 60.0f);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (ah::NavMeshAgent* a : agents) {
      a->speed = frame % 120 < 60 ? 3.5f : 2.0f;
      // A pending path is ruled out before its distance is read.
      if (!a->pathPending() && a->remainingDistance() < 0.1f) a->setDestination(randomPoint());
    }
    world.step(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrowdUpdateAgents)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
