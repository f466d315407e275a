/*
 * Runs a timed scene as one sequence, started on enable. Input is off from the first step to the
 * last, while the waits between steps add up to 4 + 1.5 + 4.5 + 0.1 = 10.1 seconds. Unset
 * references are skipped, so the remaining steps still run.
 */
#include "game/story/Cinematics.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/InputController.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/PlayerMover.h"

namespace ah {

AH_REFLECT(Cinematics) {
  t.field(AH_FIELD(wallfire));
  t.field(AH_FIELD(cinematicgolem));
  t.field(AH_FIELD(Helicopter));
  t.field(AH_FIELD(barricadegolem));
  t.field(AH_FIELD(controls));
  t.field(AH_FIELD(FPSCamera));
  t.field(AH_FIELD(Controlcanvas));
}

void Cinematics::onEnable() {
  if (GameObject* g = cinematicgolem.get()) g->setActive(true);
  startSequence(retard());
}

// Switches only the input component, leaving its object active.
void Cinematics::setControls(bool on) {
  GameObject* c = controls.get();
  if (auto* input = c ? c->getComponent<InputController>() : nullptr) input->setEnabled(on);
}

void Cinematics::setMover(bool on) {
  GameObject* c = FPSCamera.get();
  if (auto* mover = c ? c->getComponent<PlayerMover>() : nullptr) mover->setEnabled(on);
}

namespace {
void play(const Ref<GameObject>& o, const char* clip) {
  GameObject* g = o.get();
  if (auto* a = g ? g->getComponent<Animation>() : nullptr) a->play(clip);
}
}  // namespace

Sequence Cinematics::retard() {
  if (GameObject* canvas = Controlcanvas.get()) canvas->setActive(false);
  setControls(false);
  co_await wait(4);

  if (GameObject* heli = Helicopter.get()) {
    if (auto* engine = heli->getComponent<AudioSource>()) engine->setEnabled(false);
  }
  CameraController* rig = CameraController::main();
  GameObject* playerObj = rig ? rig->playerObj.get() : nullptr;
  // The player runs the slow motion as its own sequence, so this one goes on to the clips without
  // waiting for it.
  if (FPSPlayer* player = playerObj ? playerObj->getComponent<FPSPlayer>() : nullptr)
    player->startSequence(player->ActivateBulletTime(kBulletTime));
  play(Helicopter, "Helicopterdown");
  play(barricadegolem, "barricadeexplosiongolem");
  if (GameObject* fire = wallfire.get()) fire->setActive(true);
  co_await wait(1.5);

  // The barricade goes 1.5 seconds after its clip starts, so a longer clip would be cut off.
  if (GameObject* barricade = barricadegolem.get()) world().destroy(*barricade);
  co_await wait(4.5);

  if (GameObject* canvas = Controlcanvas.get()) canvas->setActive(true);
  // The mover is enabled only across the 0.1 second wait and is off again once input returns.
  setMover(true);
  co_await wait(0.1);

  if (GameObject* g = cinematicgolem.get()) world().destroy(*g);
  // The creature is the NpcController on this object, not cinematicgolem, which has just been
  // destroyed.
  if (auto* creature = getComponent<NpcController>()) {
    creature->factionNumber = 4;
    creature->followPlayer = true;
  }
  setControls(true);
  setMover(false);
}

}  // namespace ah
