#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace ah {

class NavMeshAgent;

// What the scene's "settings" -> "navigation" block asks for.
struct SceneNavSettings {
  NavMeshSettings build;
  std::string baked;  // "navmesh/<name>.bin" under the content folder; empty: always build
  int maxAgents = 128;
  // Static solid colliders (no rigid body) count as walkable geometry, as level geometry does.
  bool staticColliders = true;

  // Unknown keys and values of the wrong type are warned about and skipped.
  static SceneNavSettings fromJson(const nlohmann::json& block);
};

// The scene's navigation mesh and the crowd of its agents.
//
// The mesh is made when a scene finishes loading (from the baked file the scene names when it
// is present and was baked with the same settings, else built from the scene's geometry), on
// rebuild(), or on first need when neither has happened yet. Geometry: every active
// NavMeshGeometry, plus whatever the geometry providers add (static colliders).
//
// The crowd steps in afterUpdate with the scaled frame time, so destinations and speeds set in
// update move agents the same frame and lateUpdate (cameras) sees where they went; a time
// scale of 0 freezes every agent.
struct TriangleMesh;
// Appends the world's static solid box and mesh colliders (no rigid body) as triangles.
void appendStaticColliders(const World& world, TriangleMesh& out);

class NavigationSystem final : public System {
 public:
  explicit NavigationSystem(World& world) : world_(world) {}

  // Appends static geometry for the next build; returns a handle for removeGeometryProvider.
  using GeometryProvider = std::function<void(NavMeshSource& source)>;
  int addGeometryProvider(GeometryProvider provider);
  void removeGeometryProvider(int handle);

  // Builds the mesh again from the current geometry (never from the baked file). Agents keep
  // their places and destinations. False when no mesh could be built.
  bool rebuild();
  // Builds the world's current scene (its settings and geometry) and writes the mesh to
  // `outFile`, for the scene's "baked" entry. False with the reason logged.
  static bool bakeScene(World& world, const std::filesystem::path& outFile);

  const NavMesh* mesh() const { return mesh_ ? &*mesh_ : nullptr; }
  NavMesh* mesh() { return mesh_ ? &*mesh_ : nullptr; }
  NavCrowd* crowd() { return crowd_ ? &*crowd_ : nullptr; }
  // True when the last mesh came from the baked file.
  bool loadedBaked() const { return loadedBaked_; }
  const SceneNavSettings& settings() const { return settings_; }

  // The scene's geometry as the builder sees it.
  NavMeshSource collectSource() const;

  void afterUpdate() override;
  void sceneLoaded() override;

  // Agents enlist while enabled; they are placed in the crowd lazily.
  void enlist(NavMeshAgent& agent);
  void dismiss(NavMeshAgent& agent);
  // Puts the agent in the crowd if it is not yet there; false when there is no mesh near it.
  bool place(NavMeshAgent& agent);

 private:
  void ensureMesh();
  bool build(bool keepPlans);
  void adopt(std::optional<NavMesh> mesh, bool baked, bool keepPlans);

  World& world_;
  SceneNavSettings settings_;
  std::vector<std::pair<int, GeometryProvider>> providers_;
  int nextProvider_ = 1;
  // The crowd points into the mesh: declared after it so it goes first.
  std::optional<NavMesh> mesh_;
  std::optional<NavCrowd> crowd_;
  bool made_ = false;
  std::uint64_t meshGeneration_ = 0;
  bool loadedBaked_ = false;
  std::vector<NavMeshAgent*> agents_;
};

}  // namespace ah
