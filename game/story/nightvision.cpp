/*
 * Flips between torch and night vision on each enable, with the torch's own active state as the
 * only memory of the current mode.
 */
#include "game/story/nightvision.h"

#include "engine/render/RenderSettings.h"
#include "kits/imagefx/NoiseEffect.h"

namespace ah {

AH_REFLECT(nightvision) {
  t.field(AH_FIELD(flashlight));
  t.field(AH_FIELD(noise));
  t.field(AH_FIELD(noiseclick));
}

void nightvision::onEnable() {
  if (GameObject* torch = flashlight.get()) {
    const bool turningOn = torch->activeInHierarchy();
    torch->setActive(!turningOn);
    if (GameObject* n = noise.get()) {
      if (NoiseEffect* effect = n->getComponent<NoiseEffect>()) effect->setEnabled(turningOn);
    }
    if (GameObject* click = noiseclick.get()) click->setActive(turningOn);
    RenderSettings::setAmbientLight(turningOn ? Color{0, 1, 0, 1} : Color{0, 0, 0, 1});
  }
  // Leaves the component off, so that enabling it again runs onEnable() once more.
  setEnabled(false);
}

}  // namespace ah
