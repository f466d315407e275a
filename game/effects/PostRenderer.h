#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Material;
class Texture;

// The worn video-tape look of a camera: every rendered frame goes through one material of the
// shader "Custom/VHSeffect", whose noise changes each frame, with rare vertical jumps, rare
// bursts of colour separation and of strong line distortion. The only state carried between
// frames is in the material's values.
class PostRenderer : public Behaviour {
  AH_COMPONENT(PostRenderer, Behaviour)

 public:
  static constexpr const char* kShader = "Custom/VHSeffect";

  // The tape-noise picture the shader mixes in.
  std::shared_ptr<Texture> texture;

  // Owned for the component's life; null only when the shader is missing.
  Material* material() const { return material_.get(); }

  void awake() override;
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override;

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace ah
