#include "tests/support/NavLevels.h"

#include <cmath>

namespace ah::test {

namespace {
constexpr float kWallThickness = 0.3f;
constexpr float kStoreyHeight = 3.5f;
constexpr float kSlabThickness = 0.3f;
constexpr float kRoom = 10.0f;
constexpr float kDoorway = 1.6f;

void addWall(MazeLevel& level, const glm::vec3& a, const glm::vec3& b) {
  level.source.walkable.addBoxBetween(a, b);
  level.walls.push_back({glm::min(a, b), glm::max(a, b)});
}

// A wall segment along x or z from `from` to `to` (on the floor), with a doorway in the middle.
void addWallWithDoor(TriangleMesh& mesh, const glm::vec2& from, const glm::vec2& to, float floorY, float height) {
  const glm::vec2 dir = glm::normalize(to - from);
  const float length = glm::distance(from, to);
  const float leg = (length - kDoorway) * 0.5f;
  const glm::vec2 side(-dir.y, dir.x);
  for (const auto& [a, b] : {std::pair{from, from + dir * leg}, std::pair{to - dir * leg, to}}) {
    const glm::vec2 c0 = a - side * (kWallThickness * 0.5f);
    const glm::vec2 c1 = b + side * (kWallThickness * 0.5f);
    mesh.addBoxBetween({c0.x, floorY, c0.y}, {c1.x, floorY + height, c1.y});
  }
}

// Room walls on a 10 m grid over x in [x0, x1], z in [z0, z1].
void addRooms(TriangleMesh& mesh, float x0, float x1, float z0, float z1, float floorY, float height) {
  for (float x = x0; x <= x1 + 0.01f; x += kRoom) {
    for (float z = z0; z < z1 - 0.01f; z += kRoom) addWallWithDoor(mesh, {x, z}, {x, z + kRoom}, floorY, height);
  }
  for (float z = z0; z <= z1 + 0.01f; z += kRoom) {
    for (float x = x0; x < x1 - 0.01f; x += kRoom) addWallWithDoor(mesh, {x, z}, {x + kRoom, z}, floorY, height);
  }
}
}  // namespace

bool insideXZ(const NavVolume& box, const glm::vec3& p, float margin) {
  return p.x > box.min.x - margin && p.x < box.max.x + margin && p.z > box.min.z - margin &&
         p.z < box.max.z + margin;
}

MazeLevel mazeLevel() {
  MazeLevel level;
  level.source.walkable.addBoxBetween({-10.0f, -0.2f, -10.0f}, {10.0f, 0.0f, 10.0f});
  // Wall A: x from -10 to 6 at z = -3, leaving a 4 m gap at the east end.
  addWall(level, {-10.0f, 0.0f, -3.2f}, {6.0f, 2.5f, -2.8f});
  // Wall B: x from -6 to 10 at z = 3, gap at the west end.
  addWall(level, {-6.0f, 0.0f, 2.8f}, {10.0f, 2.5f, 3.2f});
  // Deeper than the wall so the marked region is not dropped as a sliver.
  level.doorwayA = {{6.0f, -0.5f, -4.0f}, {10.0f, 1.0f, -2.0f}};
  level.source.marks.push_back(level.doorwayA);
  return level;
}

void addRamp(TriangleMesh& mesh, const glm::vec3& bottom, const glm::vec3& top, float width, float thickness) {
  const glm::vec3 along = top - bottom;
  const float length = glm::length(along);
  const glm::vec3 f = along / length;
  const glm::vec3 r = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), f));
  const glm::vec3 n = glm::cross(f, r);
  const glm::quat rotation = glm::quat_cast(glm::mat3(r, n, f));
  mesh.addBox((bottom + top) * 0.5f - n * (thickness * 0.5f), {width * 0.5f, thickness * 0.5f, length * 0.5f},
              rotation);
}

TwoStoreyLevel twoStoreyLevel(float size) {
  TwoStoreyLevel level;
  TriangleMesh& mesh = level.source.walkable;
  const float h = size * 0.5f;
  mesh.addBoxBetween({-h, -0.2f, -h}, {h, 0.0f, h});
  addRooms(mesh, -h, h, -h, h, 0.0f, kStoreyHeight - kSlabThickness);
  // Upper floor over the north half.
  mesh.addBoxBetween({-h, kStoreyHeight - kSlabThickness, 0.0f}, {h, kStoreyHeight, h});
  addRooms(mesh, -h, h, 0.0f, h, kStoreyHeight, 3.0f);
  // A ramp up to the slab's south edge in the room east of x = 0 (rise 3.5 over 8 m)...
  addRamp(mesh, {5.0f, 0.0f, -8.0f}, {5.0f, kStoreyHeight, 0.0f}, 2.0f, 0.2f);
  // ...and a flight of 14 steps of 0.25 m in the westmost room.
  const float stairsX = -h + 5.0f;
  const int steps = 14;
  const float run = 6.0f / steps;
  for (int i = 0; i < steps; ++i) {
    const float z = -6.0f + static_cast<float>(i) * run;
    mesh.addBoxBetween({stairsX - 1.0f, 0.0f, z}, {stairsX + 1.0f, static_cast<float>(i + 1) * 0.25f, z + run});
  }
  level.groundPoint = {5.0f, 0.0f, -h + 5.0f};
  level.upperPoint = {-5.0f, kStoreyHeight, h - 5.0f};
  return level;
}

}  // namespace ah::test
