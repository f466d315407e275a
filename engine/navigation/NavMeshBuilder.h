#pragma once

#include <optional>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSettings.h"
#include "engine/navigation/TriangleMesh.h"

namespace ah {

// What a navigation mesh is built from.
struct NavMeshSource {
  // Floors, stairs, ramps and walls: the slope decides where an agent may stand.
  TriangleMesh walkable;
  // Solid but never stood on (table tops, railings): only blocks.
  TriangleMesh obstacles;
  // Boxes whose polygons are kept apart, so NavMesh::setBlocked can close them (doorways).
  std::vector<NavVolume> marks;
};

// Voxelises the source tile by tile (tiles in parallel) and links the tiles into one mesh.
class NavMeshBuilder {
 public:
  explicit NavMeshBuilder(const NavMeshSettings& settings = {}) : settings_(settings) {}

  // Empty, with the reason in the log, when the source or the settings cannot give a mesh.
  std::optional<NavMesh> build(const NavMeshSource& source) const;

  const NavMeshSettings& settings() const { return settings_; }

 private:
  NavMeshSettings settings_;
};

}  // namespace ah
