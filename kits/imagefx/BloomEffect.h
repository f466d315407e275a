#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Material;

// Bloom over the camera's picture: the parts brighter than `threshold` are blurred at a lower
// resolution and added back. Three shaders, one material each, because a frame's blits keep
// pointers to their materials and read the values when the backend draws them.
class BloomEffect : public Behaviour {
  AH_COMPONENT(BloomEffect, Behaviour)

 public:
  float threshold = 0.8f;
  float intensity = 1.0f;
  int blurIterations = 2;  // each is one pass across and one down
  int downsample = 2;      // the blur works at 1/downsample of the picture's size

  const Material* brightMaterial() const { return bright_.get(); }
  const Material* blurAcrossMaterial() const { return blurAcross_.get(); }
  const Material* blurDownMaterial() const { return blurDown_.get(); }
  const Material* combineMaterial() const { return combine_.get(); }

  void awake() override;
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override;

 private:
  std::shared_ptr<Material> bright_, blurAcross_, blurDown_, combine_;
};

}  // namespace ah
