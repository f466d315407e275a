#include "kits/imagefx/NoiseEffect.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace ah {

AH_REFLECT(NoiseEffect) {
  t.field(AH_FIELD(grainIntensity));
  t.field(AH_FIELD(scanLineIntensity));
  t.field(AH_FIELD(scanLineCount));
}

void NoiseEffect::awake() {
  material_ = Material::create("ImageFx/Noise", "Noise effect");
}

void NoiseEffect::onRenderImage(RenderTexture& src, RenderTexture& dst) {
  if (!material_) {
    // The shader is missing (already logged): pass the picture through untouched.
    Graphics::blit(src, dst);
    return;
  }
  material_->setFloat("_GrainIntensity", grainIntensity);
  material_->setFloat("_ScanLineIntensity", scanLineIntensity);
  material_->setFloat("_ScanLineCount", scanLineCount);
  // A new seed each frame makes the grain crawl.
  material_->setFloat("_Seed", world().random().range(0.0f, 100.0f));
  Graphics::blit(src, dst, material_.get());
}

}  // namespace ah
