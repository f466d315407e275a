#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Material;

// A digital glitch over the camera's picture: blocks shifted sideways and the colour channels
// split. Switches on and off at once with the component; disabled it costs nothing.
class GlitchEffect : public Behaviour {
  AH_COMPONENT(GlitchEffect, Behaviour)

 public:
  float intensity = 0.5f;    // 0 leaves the picture alone
  float blockSize = 24.0f;   // pixels
  float colorSplit = 0.01f;  // of the picture's width
  // Frames a glitch pattern holds before the next one is drawn.
  int holdFrames = 3;

  const Material* material() const { return material_.get(); }

  void awake() override;
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override;

 private:
  std::shared_ptr<Material> material_;
  int framesHeld_ = 0;
};

}  // namespace ah
