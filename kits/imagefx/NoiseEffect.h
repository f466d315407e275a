#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Material;

// Film grain and scan lines over the camera's picture (night vision). A full-screen pass on
// the camera's object; while disabled the render system skips it, so it costs nothing.
class NoiseEffect : public Behaviour {
  AH_COMPONENT(NoiseEffect, Behaviour)

 public:
  float grainIntensity = 0.3f;
  float scanLineIntensity = 0.2f;
  float scanLineCount = 240.0f;  // lines over the picture's height

  const Material* material() const { return material_.get(); }

  void awake() override;
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override;

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace ah
