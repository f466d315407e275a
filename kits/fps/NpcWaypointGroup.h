#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A patrol route: its object's children, in order, are the waypoints (so a scene author moves
// them in the editor like any object). `loop` off walks the route back and forth.
class NpcWaypointGroup : public Behaviour {
  AH_COMPONENT(NpcWaypointGroup, Behaviour)

 public:
  bool loop = true;

  int count() const;
  Vec3 point(int index) const;
  // The waypoint after `index` for a walker heading `direction` (+1 or -1); turns it round at
  // the ends of a route that does not loop.
  int next(int index, int& direction) const;
  // The waypoint nearest to `position`, or -1 for an empty route.
  int nearest(const Vec3& position) const;
};

}  // namespace ah
