/*
 * Turns the object's children into a patrol route, read afresh on each call, so children added or
 * removed count at once.
 */
#include "kits/fps/NpcWaypointGroup.h"

#include <glm/gtx/norm.hpp>

namespace ah {

AH_REFLECT(NpcWaypointGroup) { t.field(AH_FIELD(loop)); }

int NpcWaypointGroup::count() const { return transform().childCount(); }

Vec3 NpcWaypointGroup::point(int index) const {
  const int n = count();
  if (n == 0) return transform().position();
  // The double modulo wraps negative indices too: with 4 waypoints, -1 gives 3 and 5 gives 1.
  return transform().child(((index % n) + n) % n)->position();
}

int NpcWaypointGroup::next(int index, int& direction) const {
  const int n = count();
  if (n <= 1) return 0;
  if (loop) return (index + 1) % n;
  if (direction == 0) direction = 1;
  int to = index + direction;
  if (to < 0 || to >= n) {
    // With 3 waypoints, index 2 and direction 1 reach 3, so direction becomes -1 and the result is
    // 1.
    direction = -direction;
    to = index + direction;
  }
  return to;
}

int NpcWaypointGroup::nearest(const Vec3& position) const {
  int best = -1;
  float bestDist = 0;
  for (int i = 0; i < count(); ++i) {
    const float d = glm::distance2(point(i), position);
    if (best < 0 || d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

}  // namespace ah
