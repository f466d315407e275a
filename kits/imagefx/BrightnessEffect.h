#pragma once

#include <memory>

#include "engine/core/Reflection.h"
#include "engine/core/GameObject.h"

namespace ah {

class Material;

// A gamma step over a camera's finished picture: above 1 brightens the shadows, below darkens.
// At exactly 1 it copies the picture unchanged.
class BrightnessEffect : public Behaviour {
  AH_COMPONENT(BrightnessEffect, Behaviour)

 public:
  float gamma = 1.0f;

  const Material* material() const { return material_.get(); }

  void awake() override;
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override;

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace ah
