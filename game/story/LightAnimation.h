#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace ah {

class Light;
class MeshRenderer;

// A lamp that breathes: noise over time moves its light's intensity and its shades' glow by up
// to `_randomIntensity` of their level. Without a light it does nothing.
class LightAnimation : public Behaviour {
  AH_COMPONENT(LightAnimation, Behaviour)

 public:
  Ref<Light> light;
  float _speed = 5.0f;
  float _randomIntensity = 0.2f;
  float intensityMultiplier = 1.0f;
  std::vector<Ref<MeshRenderer>> EmissiveObjects;  // their "_EmissionColor" follows the light

  void start() override;
  void update() override;

 private:
  float baseIntensity_ = 1.0f;
  std::vector<Color> baseEmission_;
  float row_ = 0;
};

}  // namespace ah
