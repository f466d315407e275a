/*
 * Plays the closing camera move, then hands the view back to the player after one second. The
 * links and the camera switching come from TvIntro.
 */
#include "game/story/cameramovements.h"

#include "engine/animation/Animation.h"

namespace ah {

AH_REFLECT(cameramovements) {
  t.method("OnCamera", &cameramovements::OnCamera);
}

void cameramovements::OnCamera() {
  startSequence(delay());
}

Sequence cameramovements::delay() {
  if (GameObject* tv = CameraTV.get()) {
    if (Animation* a = tv->getComponent<Animation>()) a->play("incamera");
  }
  co_await wait(1);
  if (GameObject* g = touchpanel.get()) g->setActive(true);
  // Null sends both cameras back to the screen and turns the listener on.
  drawCamerasInto(nullptr, true);
  for (const Ref<GameObject>& o : {FpsCamera, Weapons, Player}) {
    if (GameObject* g = o.get()) g->setActive(true);
  }
  // The television's camera goes off last, once the player's view is back.
  if (GameObject* tv = CameraTV.get()) tv->setActive(false);
}

}  // namespace ah
