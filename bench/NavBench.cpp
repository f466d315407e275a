#include <benchmark/benchmark.h>

#include <random>

#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "tests/support/NavLevels.h"

namespace {

const ah::test::TwoStoreyLevel& schoolBlock() {
  static const ah::test::TwoStoreyLevel level = ah::test::twoStoreyLevel(100.0f);
  return level;
}

// A walkable point anywhere on the block: either floor where there is one.
glm::vec3 randomPoint(const ah::NavMesh& mesh, std::mt19937& random) {
  std::uniform_real_distribution<float> across(-45.0f, 45.0f);
  for (;;) {
    const glm::vec3 p(across(random), 0.0f, across(random));
    const glm::vec3 probe = p.z > 0.0f && random() % 2 ? p + glm::vec3(0.0f, 3.5f, 0.0f) : p;
    if (auto onMesh = mesh.nearestPoint(probe, {1.0f, 0.5f, 1.0f})) return *onMesh;
  }
}

// The whole bake of a 100 m x 100 m two-storey level: ground floor rooms, upper floor rooms
// over half of it, a ramp and a flight of stairs.
void BM_NavMeshBuild(benchmark::State& state) {
  const ah::NavMeshBuilder builder;
  int tiles = 0, polygons = 0;
  for (auto _ : state) {
    auto mesh = builder.build(schoolBlock().source);
    if (!mesh) {
      state.SkipWithError("build failed");
      return;
    }
    tiles = mesh->tileCount();
    polygons = mesh->polygonCount();
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["tiles"] = tiles;
  state.counters["polygons"] = polygons;
  state.counters["triangles"] = static_cast<double>(schoolBlock().source.walkable.triangleCount());
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

// One frame of agents walking to destinations across both floors; an agent that arrives is
// given a new destination, so the crowd stays busy.
void BM_CrowdUpdate(benchmark::State& state) {
  static const std::optional<ah::NavMesh> mesh = ah::NavMeshBuilder().build(schoolBlock().source);
  if (!mesh) {
    state.SkipWithError("build failed");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  // Sized for the agents it holds (0.4 m), as the navigation system sizes its crowd.
  auto crowd = ah::NavCrowd::create(*mesh, count, ah::NavAgentParams{}.radius);
  std::mt19937 random(11);
  std::vector<ah::NavAgentId> agents;
  for (int i = 0; i < count; ++i) {
    const ah::NavAgentId id = crowd->addAgent(randomPoint(*mesh, random));
    crowd->setDestination(id, randomPoint(*mesh, random));
    agents.push_back(id);
  }
  // Let the first paths be planned before timing.
  for (int i = 0; i < 60; ++i) crowd->update(1.0f / 60.0f);
  for (auto _ : state) {
    crowd->update(1.0f / 60.0f);
    for (ah::NavAgentId id : agents) {
      if (crowd->hasArrived(id)) crowd->setDestination(id, randomPoint(*mesh, random));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CrowdUpdate)->Arg(25)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
