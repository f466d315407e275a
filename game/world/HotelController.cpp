/*
 * Flips the linked bloom effect's enabled state on each call, so two calls restore the starting
 * state.
 */
#include "game/world/HotelController.h"

#include "kits/imagefx/BloomEffect.h"

namespace ah {

AH_REFLECT(HotelController) {
  t.field(AH_FIELD(myBloomScript));
  t.method("SwitchBloom", &HotelController::SwitchBloom);
}

void HotelController::SwitchBloom() {
  if (myBloomScript) myBloomScript->setEnabled(!myBloomScript->enabled());
}

}  // namespace ah
