/*
 * Walks an agent round its points by index. start() chooses the first, update() waits for arrival
 * and asks headFor() for the next, and headFor() records in current_ the point the agent accepted.
 */
#include "kits/common/Wanderer.h"

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"

namespace ah {

AH_REFLECT(Wanderer) {
  t.field(AH_FIELD(points));
  t.field(AH_FIELD(startIndex));
  t.field(AH_FIELD(arriveDistance));
}

void Wanderer::start() {
  if (!getComponent<NavMeshAgent>()) {
    Log::warningf("{}: Wanderer needs a NavMeshAgent", gameObject().path());
    setEnabled(false);
    return;
  }
  if (points.empty()) return;
  const int n = static_cast<int>(points.size());
  // The double modulo also brings negative indices into range: with 4 points, -1 becomes 3 and 5
  // becomes 1.
  headFor(((startIndex % n) + n) % n);
}

void Wanderer::update() {
  if (current_ < 0) return;
  NavMeshAgent* agent = getComponent<NavMeshAgent>();
  // Arrival is not judged while the path is still being worked out.
  if (!agent || agent->pathPending()) return;
  if (agent->remainingDistance() <= arriveDistance) {
    headFor((current_ + 1) % static_cast<int>(points.size()));
  }
}

void Wanderer::headFor(int index) {
  NavMeshAgent* agent = getComponent<NavMeshAgent>();
  const int n = static_cast<int>(points.size());
  // Try each point once at most, starting from `index`.
  for (int tried = 0; tried < n; ++tried) {
    const int i = (index + tried) % n;
    if (agent->setDestination(points[static_cast<size_t>(i)])) {
      current_ = i;
      return;
    }
    Log::warningf("{}: Wanderer point {} is off the navigation mesh", gameObject().path(), i);
  }
  // No point was accepted, or the list is empty; a negative value keeps update() idle.
  current_ = -1;
}

}  // namespace ah
