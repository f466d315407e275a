#include "game/story/selectposvorrick.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"

namespace ah {

void selectposvorrick::reflect(TypeBuilder<selectposvorrick>& t) {
  t.field("reset1", &selectposvorrick::reset1);
  t.field("reset2", &selectposvorrick::reset2);
  t.field("reset1obj", &selectposvorrick::reset1obj);
  t.field("reset2obj", &selectposvorrick::reset2obj);
  t.field("FPSPlayerComponent", &selectposvorrick::FPSPlayerComponent);
  t.field("mainCamTransform", &selectposvorrick::mainCamTransform);
  t.field("playerObj", &selectposvorrick::playerObj);
}
AH_REGISTER_COMPONENT(selectposvorrick);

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
  if (reset2) {
    if (player) player->reset2vorrick = true;
    if (GameObject* o = reset1obj.get()) o->setActive(true);
    if (GameObject* o = reset2obj.get()) o->setActive(false);
  }
}

}  // namespace ah
