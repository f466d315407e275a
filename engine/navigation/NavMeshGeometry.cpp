#include "engine/navigation/NavMeshGeometry.h"

#include "engine/core/World.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavigationSystem.h"

namespace ah {

AH_REFLECT(NavMeshGeometry) {
  t.field(AH_FIELD(center));
  t.field(AH_FIELD(size));
  t.field(AH_FIELD(kind));
}

// The system must exist by the time the scene finishes loading, or it never hears of the load.
void NavMeshGeometry::awake() {
  world().system<NavigationSystem>();
}

void NavMeshGeometry::appendTo(NavMeshSource& source) const {
  const Transform& t = transform();
  const Vec3 worldCenter = t.transformPoint(center);
  const Vec3 half = glm::abs(size * t.lossyScale()) * 0.5f;
  if (kind == NavGeometryKind::Doorway) {
    // Marks are axis-aligned: the turned box's bounds.
    const glm::mat3 turn = glm::mat3_cast(t.rotation());
    Vec3 reach{0.0f};
    for (int axis = 0; axis < 3; ++axis) reach += glm::abs(turn[axis]) * half[axis];
    source.marks.push_back(NavVolume{worldCenter - reach, worldCenter + reach});
    return;
  }
  TriangleMesh& mesh = kind == NavGeometryKind::Walkable ? source.walkable : source.obstacles;
  mesh.addBox(worldCenter, half, t.rotation());
}

}  // namespace ah
