/*
 * Stores the kid's escape, stops his behaviour and moves him outside.
 */
#include "game/story/kidscape.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "kits/fps/NpcController.h"

namespace ah {

void kidscape::onTriggerEnter(Collider& other) {
  GameObject& kid = other.gameObject();
  if (kid.tag() != "kid1") return;
  prefs().setInt("Kid", 1);
  if (auto* npc = kid.getComponent<NpcController>()) npc->stopAllSequences();
  // Sequences and navigation stop before the move, so that neither walks him away from the new
  // spot.
  if (auto* agent = kid.getComponent<NavMeshAgent>()) agent->setEnabled(false);
  Transform& t = kid.transform();
  t.setPosition(kOutside);
  // Hides his fourth and fifth children, where he has them.
  for (int i : {3, 4}) {
    if (i < t.childCount()) t.child(i)->gameObject().setActive(false);
  }
}

}  // namespace ah
