#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Night vision, toggled each time something enables this component (it disables itself after):
// on puts the flashlight away, turns the noise picture and its click on and the ambient light
// green; off undoes it with a black ambient.
class nightvision : public Behaviour {
  AH_COMPONENT(nightvision, Behaviour)

 public:
  Ref<GameObject> flashlight;
  Ref<GameObject> noise;       // carries the noise image effect
  Ref<GameObject> noiseclick;  // the click sound object

  void onEnable() override;
};

}  // namespace ah
