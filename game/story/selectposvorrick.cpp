/*
 * Turns the player's entry into a trigger zone into a request flag on FPSPlayer and swaps which of
 * two zone objects is active. start() finds the player through the main camera's rig;
 * onTriggerEnter() uses that reference, but swaps the zones even when it is empty.
 */
#include "game/story/selectposvorrick.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"

namespace ah {

AH_REFLECT(selectposvorrick) {
  t.field(AH_FIELD(reset1));
  t.field(AH_FIELD(reset2));
  t.field(AH_FIELD(reset1obj));
  t.field(AH_FIELD(reset2obj));
  t.field(AH_FIELD(FPSPlayerComponent));
  t.field(AH_FIELD(mainCamTransform));
  t.field(AH_FIELD(playerObj));
}

void selectposvorrick::start() {
  Camera* camera = Camera::main();
  if (!camera) return;
  mainCamTransform = Ref<Transform>(&camera->transform());
  if (auto* rig = camera->getComponent<CameraController>()) playerObj = rig->playerObj;
  if (GameObject* p = playerObj.get()) FPSPlayerComponent = Ref<FPSPlayer>(p->getComponent<FPSPlayer>());
}

void selectposvorrick::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != "Player") return;
  FPSPlayer* player = FPSPlayerComponent.get();
  if (reset1) {
    if (player) player->reset1vorrick = true;
    if (GameObject* o = reset2obj.get()) o->setActive(true);
    if (GameObject* o = reset1obj.get()) o->setActive(false);
  }
  // Not an else: with both flags set, both requests are raised and reset1obj ends up the active
  // one.
  if (reset2) {
    if (player) player->reset2vorrick = true;
    if (GameObject* o = reset1obj.get()) o->setActive(true);
    if (GameObject* o = reset2obj.get()) o->setActive(false);
  }
}

}  // namespace ah
