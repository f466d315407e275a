/*
 * Finds what a shot really strikes when characters carry both a movement capsule and separate hit
 * locations. The ray collects every hit, and those on such capsules are passed over.
 */
#include "kits/fps/HitLocations.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

bool passesToParts(const Collider& collider) {
  const GameObject& o = collider.gameObject();
  if (!o.getComponent<CharacterDamageReceiver>() || o.getComponent<BodyPartDamageReceiver>()) return false;
  return o.getComponentInChildren<BodyPartDamageReceiver>() != nullptr;
}

bool firstSolidHit(Vec3 origin, Vec3 direction, float range, int layerMask, RaycastHit& hit) {
  std::vector<RaycastHit> hits = Physics::raycastAll(origin, direction, range, layerMask);
  // Sorted here so that the first hit accepted is also the nearest.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  for (const RaycastHit& h : hits) {
    if (h.collider && !passesToParts(*h.collider)) {
      hit = h;
      return true;
    }
  }
  // The caller's hit is left untouched when nothing solid was found.
  return false;
}

}  // namespace ah
