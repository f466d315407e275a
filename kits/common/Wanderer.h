#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Sends the navigation agent on its object round a loop of points: when it comes within
// `arriveDistance` of one it heads for the next. Points the mesh cannot reach are skipped
// with a warning so one bad point does not stall the loop.
class Wanderer : public Behaviour {
  AH_COMPONENT(Wanderer, Behaviour)

 public:
  std::vector<Vec3> points;
  int startIndex = 0;
  float arriveDistance = 0.5f;

  // The point headed for now, or -1 before the first destination is set.
  int current() const { return current_; }

  void start() override;
  void update() override;

 private:
  void headFor(int index);
  int current_ = -1;
};

}  // namespace ah
