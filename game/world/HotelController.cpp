#include "game/world/HotelController.h"

#include "kits/imagefx/BloomEffect.h"

namespace ah {

void HotelController::reflect(TypeBuilder<HotelController>& t) {
  t.field("myBloomScript", &HotelController::myBloomScript);
  t.method("SwitchBloom", &HotelController::SwitchBloom);
}
AH_REGISTER_COMPONENT(HotelController);

void HotelController::SwitchBloom() {
  if (myBloomScript) myBloomScript->setEnabled(!myBloomScript->enabled());
}

}  // namespace ah
