#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class BloomEffect;

// Switches the camera's bloom on and off; the scene binds SwitchBloom to a control or an
// animation event.
class HotelController : public Behaviour {
  AH_COMPONENT(HotelController, Behaviour)

 public:
  Ref<BloomEffect> myBloomScript;

  void SwitchBloom();
};

}  // namespace ah
