#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshSettings.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace ah {

enum class NavPathStatus {
  None,      // no path: an end is off the mesh
  Partial,   // the goal cannot be reached; the path ends at the reachable point nearest to it
  Complete,
};

struct NavPath {
  NavPathStatus status = NavPathStatus::None;
  std::vector<glm::vec3> corners;  // start, the turning points, end
  float length() const;
};

struct NavRaycastHit {
  bool blocked = false;     // false: the straight walk reached its end
  float fraction = 1.0f;    // how far along from -> to the walk got
  glm::vec3 position{0.0f}; // where it stopped, on the surface
  glm::vec3 normal{0.0f};   // the edge's outward normal when blocked
};

// An axis-aligned box in world space.
struct NavVolume {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
};

// How far queries look for the mesh around a point: two metres sideways, four up and down.
inline const glm::vec3 kNavSearchExtent{2.0f, 4.0f, 2.0f};

// A built navigation mesh and its queries. Built by NavMeshBuilder or loaded from a file.
// Queries share one scratch area: use the mesh from one thread at a time.
class NavMesh {
 public:
  NavMesh(NavMesh&&) noexcept;
  NavMesh& operator=(NavMesh&&) noexcept;
  ~NavMesh();

  // The point on the mesh nearest to `point` within the box of half sizes `searchExtent`.
  std::optional<glm::vec3> nearestPoint(const glm::vec3& point,
                                        const glm::vec3& searchExtent = kNavSearchExtent) const;
  // True when a walkable polygon lies directly above or below the point within `maxHeightOffset`.
  bool isOnMesh(const glm::vec3& point, float maxHeightOffset = 0.5f) const;
  // Both ends snap to the mesh within `searchExtent` first.
  NavPath findPath(const glm::vec3& from, const glm::vec3& to,
                   const glm::vec3& searchExtent = kNavSearchExtent) const;
  // Walks straight along the surface from `from` (snapped to the mesh) towards `to`, seen from
  // above; stops at the first edge it cannot cross. Empty when `from` is off the mesh.
  std::optional<NavRaycastHit> raycast(const glm::vec3& from, const glm::vec3& to) const;

  // Closes or opens the marked polygons (see NavMeshSource::marks) whose centre lies in the
  // volume, such as a doorway that locks. Returns how many polygons changed.
  int setBlocked(const NavVolume& volume, bool blocked);
  // Counts the changes setBlocked made. The reference holds while the mesh's data does, moves
  // of the mesh included.
  const std::uint64_t& revision() const;

  // A small header (magic, version, checksum, build settings) then the tiles.
  bool save(const std::filesystem::path& path) const;
  static std::optional<NavMesh> load(const std::filesystem::path& path);
  // The same from a file's bytes; `name` stands for the file in messages.
  static std::optional<NavMesh> load(std::span<const unsigned char> bytes, const std::string& name);

  const NavMeshSettings& settings() const;
  int tileCount() const;
  int polygonCount() const;

  // The Detour mesh, for the crowd and the engine's own tools; game code never needs it.
  dtNavMesh& detourMesh() const;

 private:
  struct Detour;
  explicit NavMesh(std::unique_ptr<Detour> detour);
  // Takes ownership of a filled Detour mesh (freed on failure) and makes its query.
  static std::optional<NavMesh> adopt(dtNavMesh* mesh, const NavMeshSettings& settings);
  friend class NavMeshBuilder;

  std::unique_ptr<Detour> d_;
};

}  // namespace ah
