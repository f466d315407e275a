/*
 * Turns a scene's navigation settings and geometry into a mesh, then moves the enlisted agents
 * over it every frame. A scene load, a rebuild and a first need all end in adopt, which swaps mesh
 * and crowd together and voids the old crowd ids. collectSource gathers the triangles for these
 * builds and for bakeScene, which saves its mesh to a file and leaves the live one alone. Agents
 * wait in a list until place gets them into the crowd; afterUpdate then pushes their inputs, steps
 * the crowd once and pulls the results back.
 */
#include "engine/navigation/NavigationSystem.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/Content.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshGeometry.h"

namespace ah {

namespace {

void readFloat(const nlohmann::json& v, const std::string& key, float& out) {
  if (!jsonToFloat(v, out)) Log::warningf("Scene navigation settings: \"{}\" must be a number in float range", key);
}

void readInt(const nlohmann::json& v, const std::string& key, int& out) {
  // The range test comes before the conversion to int, so 3000000000 is refused instead of
  // wrapping. 64.0 is refused as well, because the JSON library holds it as a float.
  if (v.is_number_integer() && std::in_range<int>(v.get<int64_t>())) {
    out = v.get<int>();
  } else {
    Log::warningf("Scene navigation settings: \"{}\" must be a whole number", key);
  }
}

// The settings a baked file must share with the scene to stand in for a build (the thread
// count changes nothing in the result).
bool sameBuild(const NavMeshSettings& a, const NavMeshSettings& b) {
  // Floats are compared exactly: the smallest difference sends sceneLoaded to a fresh build. A new
  // setting that shapes the mesh must be added here, or a baked file made with another value of it
  // would pass as matching.
  return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight &&
         a.agentMaxClimb == b.agentMaxClimb && a.agentMaxSlope == b.agentMaxSlope &&
         a.cellSize == b.cellSize && a.cellHeight == b.cellHeight && a.tileSize == b.tileSize &&
         a.regionMinSize == b.regionMinSize && a.regionMergeSize == b.regionMergeSize &&
         a.edgeMaxLength == b.edgeMaxLength && a.edgeMaxError == b.edgeMaxError &&
         a.vertsPerPoly == b.vertsPerPoly && a.detailSampleDistance == b.detailSampleDistance &&
         a.detailSampleMaxError == b.detailSampleMaxError && a.partition == b.partition;
}

SceneNavSettings sceneSettings(const World& world) {
  const nlohmann::json& s = world.activeScene().settings;
  // The contains test is needed because operator[] on a const JSON object must not be given a
  // missing key.
  if (s.is_object() && s.contains("navigation")) return SceneNavSettings::fromJson(s["navigation"]);
  return {};
}

}  // namespace

SceneNavSettings SceneNavSettings::fromJson(const nlohmann::json& block) {
  SceneNavSettings out;
  if (!block.is_object()) {
    Log::warning("Scene navigation settings: expected an object; using the defaults");
    return out;
  }
  NavMeshSettings& b = out.build;
  // Maps JSON keys to the fields they fill; some names differ, such as "maxClimb" for
  // agentMaxClimb. The array size must equal the number of rows, since a spare row would hold a
  // null name that the search below compares against.
  const std::array<std::pair<const char*, float*>, 12> floats{{
      {"agentRadius", &b.agentRadius},
      {"agentHeight", &b.agentHeight},
      {"maxClimb", &b.agentMaxClimb},
      {"maxSlope", &b.agentMaxSlope},
      {"cellSize", &b.cellSize},
      {"cellHeight", &b.cellHeight},
      {"regionMinSize", &b.regionMinSize},
      {"regionMergeSize", &b.regionMergeSize},
      {"edgeMaxLength", &b.edgeMaxLength},
      {"edgeMaxError", &b.edgeMaxError},
      {"detailSampleDistance", &b.detailSampleDistance},
      {"detailSampleMaxError", &b.detailSampleMaxError},
  }};
  const std::array<std::pair<const char*, int*>, 4> ints{{
      {"tileSize", &b.tileSize},
      {"vertsPerPoly", &b.vertsPerPoly},
      {"buildThreads", &b.buildThreads},
      {"maxAgents", &out.maxAgents},
  }};
  // Plain names, not a structured binding: clang 14 cannot capture those in the lambdas below.
  for (const auto& item : block.items()) {
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    auto f =
        std::find_if(floats.begin(), floats.end(), [&](const auto& e) { return key == e.first; });
    if (f != floats.end()) {
      readFloat(value, key, *f->second);
      continue;
    }
    auto i = std::find_if(ints.begin(), ints.end(), [&](const auto& e) { return key == e.first; });
    if (i != ints.end()) {
      readInt(value, key, *i->second);
      continue;
    }
    if (key == "partition") {
      static constexpr std::array<std::pair<const char*, NavPartition>, 3> names{{
          {"watershed", NavPartition::Watershed},
          {"monotone", NavPartition::Monotone},
          {"layers", NavPartition::Layers},
      }};
      auto n = std::find_if(names.begin(), names.end(), [&](const auto& e) {
        return value.is_string() && value.get<std::string>() == e.first;
      });
      if (n != names.end()) {
        b.partition = n->second;
      } else {
        Log::warning(
            "Scene navigation settings: \"partition\" must be \"watershed\", \"monotone\" or "
            "\"layers\"");
      }
    } else if (key == "staticColliders") {
      if (value.is_boolean()) {
        out.staticColliders = value.get<bool>();
      } else {
        Log::warning("Scene navigation settings: \"staticColliders\" must be true or false");
      }
    } else if (key == "baked") {
      if (value.is_string()) {
        out.baked = value.get<std::string>();
      } else {
        Log::warning("Scene navigation settings: \"baked\" must be a content path");
      }
    } else {
      Log::warningf("Scene navigation settings: unknown key \"{}\"", key);
    }
  }
  // Catches zero and negative counts, which readInt lets through: 0 or -5 becomes 128, the same as
  // the default in the struct.
  if (out.maxAgents < 1) {
    Log::warningf("Scene navigation settings: maxAgents {} is too few; using 128", out.maxAgents);
    out.maxAgents = 128;
  }
  return out;
}

int NavigationSystem::addGeometryProvider(GeometryProvider provider) {
  // The handle is stored before the counter moves on, so the first provider gets 1 and a removed
  // handle is not given out again. The provider is first called at the next collectSource; adding
  // it does not rebuild the mesh.
  providers_.emplace_back(nextProvider_, std::move(provider));
  return nextProvider_++;
}

void NavigationSystem::removeGeometryProvider(int handle) {
  std::erase_if(providers_, [handle](const auto& p) { return p.first == handle; });
}

namespace {
// Authored triangles may wind either way; both faces go in so the upward one marks the floor
// (Recast keeps the walkable area where the two overlap).
void addBothFaces(TriangleMesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c) {
  mesh.addTriangle(a, b, c);
  mesh.addTriangle(a, c, b);
}
}  // namespace

void appendStaticColliders(const World& world, TriangleMesh& out) {
  for (const Collider* c : world.findComponents<Collider>()) {
    // Triggers block nothing, and a collider with a rigid body may move, so neither belongs in a
    // mesh built once.
    if (!c->isActiveAndEnabled() || c->isTrigger() || c->attachedRigidbody()) continue;
    const Transform& t = c->transform();
    if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
      // The scale is taken without its sign because a negative half size would turn the box's
      // faces inwards. Size (2, 1, 4) under scale (1, -2, 1) gives half sizes (1, 1, 2).
      out.addBox(t.transformPoint(box->center()), 0.5f * box->size() * glm::abs(t.lossyScale()),
                 t.rotation());
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
      std::vector<Vec3> tris;
      mesh->localTriangles(tris);
      // Three points make a triangle and an incomplete last group is dropped: 7 points give 2
      // triangles. Writing i + 2 on the left also keeps an empty list from underflowing the
      // unsigned size.
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        addBothFaces(out, t.transformPoint(tris[i]), t.transformPoint(tris[i + 1]),
                     t.transformPoint(tris[i + 2]));
      }
    }
    // Spheres and capsules are props and characters, not level geometry.
  }
}

NavMeshSource NavigationSystem::collectSource() const {
  NavMeshSource source;
  for (const NavMeshGeometry* g : world_.findComponents<NavMeshGeometry>()) {
    if (g->isActiveAndEnabled()) g->appendTo(source);
  }
  if (settings_.staticColliders) appendStaticColliders(world_, source.walkable);
  for (const auto& [handle, provider] : providers_) provider(source);
  return source;
}

// Takes over a new mesh, or none, and makes a crowd to match. With keepPlans, agents already in
// the old crowd return to their places there; the others are placed by a later afterUpdate.
void NavigationSystem::adopt(std::optional<NavMesh> mesh, bool baked, bool keepPlans) {
  // Where each placed agent stands and heads, to carry over into the new crowd. After a scene
  // load, agents kept across it start afresh where their objects now stand.
  struct Kept {
    NavMeshAgent* agent;
    Vec3 position;
    std::optional<Vec3> destination;
  };
  std::vector<Kept> kept;
  for (NavMeshAgent* a : agents_) {
    if (keepPlans && crowd_ && a->id_.valid())
      kept.push_back({a, crowd_->position(a->id_), crowd_->destination(a->id_)});
    // Cleared for every agent, kept or not: an id from the old crowd means nothing in the next
    // one.
    a->id_ = {};
  }
  // The crowd points into the mesh, so it has to go before the mesh is replaced.
  crowd_.reset();
  mesh_ = std::move(mesh);
  // Set even when there is no mesh, so a scene without walkable ground is not built again each
  // frame. It must also be set before place runs below, because place calls ensureMesh, which
  // would otherwise build and come back here.
  made_ = true;
  // Lets place try again for agents that found no ground on the previous mesh.
  ++meshGeneration_;
  loadedBaked_ = mesh_.has_value() && baked;
  if (!mesh_) return;
  // The crowd is sized for a radius of at least 1: agents of 0.4 and 0.6 give 1, while one of 1.5
  // gives 1.5.
  float widest = 1.0f;
  for (NavMeshAgent* a : agents_) widest = std::max(widest, a->radius);
  crowd_ = NavCrowd::create(*mesh_, settings_.maxAgents, widest);
  if (!crowd_) return;
  for (const Kept& k : kept) {
    if (!place(*k.agent)) continue;
    // place starts the agent from its object's transform, so the position saved from the old crowd
    // is put back afterwards, and the destination after that.
    crowd_->warp(k.agent->id_, k.position);
    if (k.destination) crowd_->setDestination(k.agent->id_, *k.destination);
  }
}

bool NavigationSystem::rebuild() {
  // Uses the settings already held; the scene's navigation block is not read again.
  return build(true);
}

bool NavigationSystem::build(bool keepPlans) {
  NavMeshSource source = collectSource();
  std::optional<NavMesh> built;
  // With no walkable triangles the builder is not run and built stays empty. adopt is called all
  // the same, so a failed build drops the old mesh and crowd too.
  if (!source.walkable.empty()) built = NavMeshBuilder(settings_.build).build(source);
  const bool ok = built.has_value();
  adopt(std::move(built), false, keepPlans);
  return ok;
}

void NavigationSystem::sceneLoaded() {
  settings_ = sceneSettings(world_);
  if (!settings_.baked.empty()) {
    // Existence is tested first because the resolved path is dereferenced below without a test of
    // its own. Each failed test logs its reason and falls through to the build at the end.
    if (!Content::exists(settings_.baked)) {
      Log::warningf("Navigation: baked mesh '{}' is missing; building it from the scene",
                    settings_.baked);
    } else if (auto loaded = NavMesh::load(*Content::resolve(settings_.baked)); !loaded) {
      Log::warningf("Navigation: baked mesh '{}' cannot be used; building it from the scene",
                    settings_.baked);
    } else if (!sameBuild(loaded->settings(), settings_.build)) {
      Log::warningf(
          "Navigation: baked mesh '{}' was made with other settings; building it from the scene",
          settings_.baked);
    } else {
      adopt(std::move(loaded), true, false);
      return;
    }
  }
  build(false);
}

void NavigationSystem::ensureMesh() {
  // Covers agents that need a mesh before any scene load or rebuild has made one. This path builds
  // from geometry and does not look at the baked file.
  if (made_) return;
  settings_ = sceneSettings(world_);
  build(false);
}

bool NavigationSystem::bakeScene(World& world, const std::filesystem::path& outFile) {
  NavigationSystem& nav = world.system<NavigationSystem>();
  const SceneNavSettings settings = sceneSettings(world);
  const NavMeshSource source = nav.collectSource();
  if (source.walkable.empty()) {
    Log::errorf("Navigation: scene \"{}\" has no walkable geometry to bake",
                world.activeScene().name);
    return false;
  }
  auto mesh = NavMeshBuilder(settings.build).build(source);
  if (!mesh) return false;
  std::error_code ec;
  // The error code keeps a failure here from throwing; whether the file can be written is left to
  // save.
  if (outFile.has_parent_path()) std::filesystem::create_directories(outFile.parent_path(), ec);
  if (!mesh->save(outFile)) return false;
  Log::infof("Navigation: baked scene \"{}\" into '{}' ({} tiles, {} polygons)",
             world.activeScene().name, outFile.string(), mesh->tileCount(), mesh->polygonCount());
  return true;
}

void NavigationSystem::enlist(NavMeshAgent& agent) {
  agent.system_ = this;
  // A second enlist must not add the agent twice, or afterUpdate would push and pull it twice a
  // frame. The list holds plain pointers, so an agent has to be dismissed before it is destroyed.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavigationSystem::dismiss(NavMeshAgent& agent) {
  // The crowd needs the id to find the agent, so removal comes before the id is cleared.
  if (crowd_ && agent.id_.valid()) crowd_->removeAgent(agent.id_);
  agent.id_ = {};
  agent.system_ = nullptr;
  std::erase(agents_, &agent);
}

bool NavigationSystem::place(NavMeshAgent& agent) {
  if (agent.system_ != this) return false;
  ensureMesh();
  if (!crowd_) return false;
  if (agent.id_.valid() && crowd_->contains(agent.id_)) return true;
  // Off the mesh: tried again once the object moves or the mesh changes, not every frame.
  const std::uint64_t version = agent.transform().version();
  // Both must be unchanged to skip the attempt; a moved object or a new mesh each allows another.
  if (agent.failedVersion_ == version && agent.failedMesh_ == meshGeneration_) return false;
  agent.pushed_ = agent.params();
  // The crowd works with the point on the ground: an object at height 0.9 with a baseOffset of 0.9
  // is placed at height 0.
  agent.id_ =
      crowd_->addAgent(agent.transform().position() - kUp * agent.baseOffset, agent.pushed_);
  if (!agent.id_.valid()) {
    agent.failedVersion_ = version;
    agent.failedMesh_ = meshGeneration_;
    return false;
  }
  // A newly added crowd agent knows nothing of an earlier stop, so it is applied again.
  if (agent.stopped_) crowd_->stop(agent.id_);
  agent.placedVersion_ = agent.transform().version();
  return true;
}

void NavigationSystem::afterUpdate() {
  // Without agents no mesh is built here, which spares such scenes the cost.
  if (agents_.empty()) return;
  ensureMesh();
  if (!crowd_) return;
  // All agents are pushed before the single step and pulled after it, so the crowd moves them
  // together on inputs from the same frame. Agents that could not be placed are left out of both.
  for (NavMeshAgent* a : agents_) {
    if (place(*a)) a->push(*crowd_);
  }
  const float dt = world_.time().deltaTime;
  crowd_->update(dt);
  for (NavMeshAgent* a : agents_) {
    if (a->id_.valid()) a->pull(*crowd_, dt);
  }
}

}  // namespace ah
