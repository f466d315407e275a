/*
 * Restarts the main camera's shake clip at a chosen speed, returning quietly when any piece is
 * absent.
 */
#include "game/story/CameraShake.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationState.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace ah {

void shakeMainCamera(float speed) {
  Camera* camera = Camera::main();
  Animation* animation = camera ? camera->getComponent<Animation>() : nullptr;
  if (!animation) return;
  AnimationState* shake = animation->state("CameraShake");
  if (!shake) return;
  // Without the rewind, a call during a running shake would carry on from its current position.
  animation->rewind("CameraShake");
  shake->setSpeed(speed);
  animation->crossFade("CameraShake", 0.35f, PlayMode::StopSameLayer);
}

}  // namespace ah
