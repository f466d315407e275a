/*
 * Puts the camera view onto materialtv, then switches off the player's objects after a 0.1 second
 * wait.
 */
#include "game/story/CameraRender.h"

namespace ah {

void CameraRender::onEnable() {
  drawCamerasInto(materialtv, false);
  startSequence(delayOff());
}

Sequence CameraRender::delayOff() {
  co_await wait(0.1);
  for (const Ref<GameObject>& o : {FpsCamera, Weapons, Player, touchpanel}) {
    if (GameObject* g = o.get()) g->setActive(false);
  }
}

}  // namespace ah
