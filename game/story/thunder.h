#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

class Light;

// Lightning: once a minute the light comes on, and noise over game time sets its intensity
// every frame; the flash ends the first frame the intensity falls below 6.
class thunder : public Behaviour {
  AH_COMPONENT(thunder, Behaviour)

 public:
  float minIntensity = 0.25f;  // at noise 0
  float maxIntensity = 0.5f;   // at noise 1
  float random = 0;            // this light's noise row, drawn before the first frame

  static constexpr float kFlashThreshold = 6.0f;
  static constexpr double kPeriod = 60.0;

  void start() override;
  void update() override;

 private:
  Sequence lightflick();
  void applyNoise(Light& light);
};

}  // namespace ah
