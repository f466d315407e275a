#include "kits/imagefx/NoiseEffect.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace ah {

void NoiseEffect::reflect(TypeBuilder<NoiseEffect>& t) {
  t.field("grainIntensity", &NoiseEffect::grainIntensity);
  t.field("scanLineIntensity", &NoiseEffect::scanLineIntensity);
  t.field("scanLineCount", &NoiseEffect::scanLineCount);
}
AH_REGISTER_COMPONENT(NoiseEffect);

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
