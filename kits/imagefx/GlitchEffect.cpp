#include "kits/imagefx/GlitchEffect.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace ah {

AH_REFLECT(GlitchEffect) {
  t.field(AH_FIELD(intensity));
  t.field(AH_FIELD(blockSize));
  t.field(AH_FIELD(colorSplit));
  t.field(AH_FIELD(holdFrames));
}

void GlitchEffect::awake() {
  material_ = Material::create("ImageFx/Glitch", "Glitch effect");
}

void GlitchEffect::onRenderImage(RenderTexture& src, RenderTexture& dst) {
  if (!material_) {
    Graphics::blit(src, dst);
    return;
  }
  material_->setFloat("_Intensity", intensity);
  material_->setFloat("_BlockSize", blockSize);
  material_->setFloat("_ColorSplit", colorSplit);
  // A pattern changing every frame reads as noise; held for a few frames it reads as a glitch.
  if (framesHeld_ <= 0) {
    material_->setFloat("_Seed", world().random().range(0.0f, 100.0f));
    framesHeld_ = holdFrames;
  }
  --framesHeld_;
  Graphics::blit(src, dst, material_.get());
}

}  // namespace ah
