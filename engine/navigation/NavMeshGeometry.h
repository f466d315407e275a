#pragma once

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

struct NavMeshSource;

enum class NavGeometryKind { Walkable, Obstacle, Doorway };
inline constexpr std::array<const char*, 3> enumNames(NavGeometryKind) {
  return {"walkable", "obstacle", "doorway"};
}

// A box the scene's navigation mesh is built from, placed by its object's transform: floors,
// stairs and walls (walkable: the slope decides), solid things never stood on (obstacle), or a
// doorway volume whose polygons can be closed at run time (it adds no geometry).
class NavMeshGeometry : public Behaviour {
  AH_COMPONENT(NavMeshGeometry, Behaviour)

 public:
  Vec3 center{0, 0, 0};  // in the object's space
  Vec3 size{1, 1, 1};
  NavGeometryKind kind = NavGeometryKind::Walkable;

  void awake() override;
  // Appends the box in world space.
  void appendTo(NavMeshSource& source) const;
};

}  // namespace ah
