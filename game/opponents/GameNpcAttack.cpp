/*
 * Feeds NPC attacks that land on the kid into the shared progress bar.
 */
#include "game/opponents/GameNpcAttack.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/story/ProgressBarScript.h"

namespace ah {

void GameNpcAttack::onHit(const RaycastHit& hit) {
  // The hit may carry no transform, so that is tested before the tag is read.
  if (!hit.transform || !hit.transform->gameObject().compareTag("kid")) return;
  if (ProgressBarScript* bar = ProgressBarScript::Instance.get()) bar->AddValuekid(0.1f);
}

}  // namespace ah
