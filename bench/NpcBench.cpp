#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/animation/Animation.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/opponents/GameNpcController.h"

namespace {

using nlohmann::json;

// A 48 m hall with rows of pillars, the player in the middle (masked, so nobody stops to catch
// him but everyone keeps looking), and N monsters as the characters scene builds them: agent,
// kinematic capsule, door trigger, legacy animation with the walk clips, the game's controller,
// each patrolling a square route of its own across the hall.
json npcHall(int count) {
  json objects = json::array();
  objects.push_back({{"name", "Floor"}, {"position", {0, -0.25, 0}}, {"scale", {48, 0.5, 48}},
                     {"components", {{{"type", "BoxCollider"}}, {{"type", "NavMeshGeometry"}}}}});
  for (int x = -18; x <= 18; x += 9) {
    for (int z = -18; z <= 18; z += 9) {
      if (x == 0 && z == 0) continue;
      objects.push_back({{"name", "Pillar"}, {"position", {x, 1.5, z}}, {"scale", {1.2, 3, 1.2}},
                         {"components", {{{"type", "BoxCollider"}}}}});
    }
  }
  objects.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NpcRegistry"}}}}});
  objects.push_back({{"name", "Player"}, {"tag", "Player"}, {"layer", 8},
                     {"components", {{{"type", "CharacterMover"}, {"center", {0, 0.9, 0}}, {"radius", 0.35}},
                                     {{"type", "ScenePlayer"}, {"controls", false}, {"masked", true}}}}});
  for (int i = 0; i < count; ++i) {
    const float cx = -16.0f + 32.0f * static_cast<float>(i % 6) / 5.0f;
    const float cz = -16.0f + 32.0f * static_cast<float>((i / 6) % 6) / 5.0f;
    const std::string route = "Route" + std::to_string(i);
    json corners = json::array();
    for (int k = 0; k < 4; ++k) {
      const float dx = (k == 1 || k == 2) ? 3.5f : -3.5f;
      const float dz = k >= 2 ? 3.5f : -3.5f;
      corners.push_back({{"name", "W" + std::to_string(k)}, {"position", {cx + dx, 0, cz + dz}}});
    }
    objects.push_back({{"name", route}, {"components", {{{"type", "NpcWaypointGroup"}}}}, {"children", corners}});
    objects.push_back(
        {{"name", "Monster" + std::to_string(i)}, {"layer", 13}, {"position", {cx - 3.5f, 0, cz - 3.5f}},
         {"components",
          {{{"type", "NavMeshAgent"}, {"radius", 0.35}, {"height", 1.8}},
           {{"type", "RigidBody"}, {"isKinematic", true}, {"useGravity", false}},
           {{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.35}, {"height", 1.8}},
           {{"type", "Animation"}, {"clips", {"npc/idle", "npc/walk", "npc/run", "npc/attack", "npc/shoot"}},
            {"playAutomatically", false}},
           {{"type", "GameNpcController"}, {"waypointGroup", route}, {"attackRange", 14.0}}}},
         {"children",
          {{{"name", "Model"},
            {"children",
             {{{"name", "HipL"}}, {{"name", "HipR"}}, {{"name", "ShoulderL"}}, {{"name", "ShoulderR"}}, {{"name", "Head"}}}}},
           {{"name", "Reach"}, {"layer", 20},
            {"components", {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.75}, {"center", {0, 0.9, 0.35}}}}}},
           {{"name", "Glow"}},
           {{"name", "JumpScare"}, {"active", false}}}}});
  }
  return {{"objects", objects}};
}

// One frame of N awake characters: their routines (each steps every 0.3 s, so a frame runs
// about one in eighteen of them, all at once when they started together), sight casts, the
// crowd and the animation sampling. worst_ms is the slowest frame seen.
void BM_NpcThink(benchmark::State& state) {
  ah::LogCapture quiet;
  ah::ScopedPrefs scoped;
  const std::string savedRoot = ah::Content::root();
  ah::Content::setRoot(AH_BUILD_CONTENT);
  {
    ah::World world;
    ah::World::setCurrent(&world);
    if (!world.loadSceneFromJson(npcHall(static_cast<int>(state.range(0))), "npc_hall", "npc_hall")) {
      state.SkipWithError("scene refused");
      return;
    }
    for (int i = 0; i < 120; ++i) world.step(1.0f / 60.0f);
    double worst = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      world.step(1.0f / 60.0f);
      worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["worst_ms"] = worst;
    // The load must be the one claimed: everyone walking its route with its walk clip on.
    int hunting = 0, walking = 0, animated = 0;
    for (auto* npc : world.findComponents<ah::GameNpcController>()) {
      hunting += npc->hunting;
      walking += glm::length(npc->agent->velocity()) > 0.3f;
      animated += npc->anim && npc->anim->isPlaying("walk");
    }
    state.counters["walking"] = walking;
    state.counters["animated"] = animated;
    if (hunting > 0) state.SkipWithError("a monster saw through the mask");
    if (walking < state.range(0) / 2 || animated < state.range(0) / 2) state.SkipWithError("the monsters are not walking");
    ah::World::setCurrent(nullptr);
  }
  ah::Content::setRoot(savedRoot);
}
BENCHMARK(BM_NpcThink)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
