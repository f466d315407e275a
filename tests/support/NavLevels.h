#pragma once

#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/TriangleMesh.h"

// Box-built levels for the navigation tests and benchmarks.
namespace ah::test {

// A 20 m x 20 m floor (top at y = 0) crossed by two walls that force an S-shaped walk from
// `start` (south) to `goal` (north): wall A runs in from the west with a doorway gap at its
// east end, wall B in from the east with its gap at the west end.
struct MazeLevel {
  NavMeshSource source;
  std::vector<NavVolume> walls;  // the wall boxes, for "is this point inside a wall"
  NavVolume doorwayA;            // the gap in wall A, marked so it can be closed
  glm::vec3 start{0.0f, 0.0f, -7.0f};
  glm::vec3 goal{0.0f, 0.0f, 7.0f};
};
MazeLevel mazeLevel();

// A two-storey block `size` metres square in 10 m rooms with doorways: the ground floor over
// all of it, the upper floor (top at 3.5 m) over the north half, reached by a ramp and a flight
// of stairs. `size` is a multiple of 20.
struct TwoStoreyLevel {
  NavMeshSource source;
  glm::vec3 groundPoint{0.0f};  // in a ground-floor room under the open sky
  glm::vec3 upperPoint{0.0f};   // in an upper-floor room
};
TwoStoreyLevel twoStoreyLevel(float size);

// A box slab whose top face runs from `bottom` to `top` (a ramp), `width` across.
void addRamp(TriangleMesh& mesh, const glm::vec3& bottom, const glm::vec3& top, float width, float thickness);

bool insideXZ(const NavVolume& box, const glm::vec3& p, float margin = 0.0f);

}  // namespace ah::test
