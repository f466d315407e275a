/*
 * Passes the camera's picture through one gamma material made in awake(), or copies it when that
 * material is absent or would change nothing.
 */
#include "kits/imagefx/BrightnessEffect.h"

#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace ah {

AH_REFLECT(BrightnessEffect) {
  t.field(AH_FIELD(gamma));
}

void BrightnessEffect::awake() {
  material_ = Material::create("ImageFx/Brightness", "Brightness effect");
}

void BrightnessEffect::onRenderImage(RenderTexture& src, RenderTexture& dst) {
  if (!material_ || gamma == 1.0f) {
    Graphics::blit(src, dst);
    return;
  }
  // Set before each blit, so a changed `gamma` shows in the next picture.
  material_->setFloat("_Gamma", gamma);
  Graphics::blit(src, dst, material_.get());
}

}  // namespace ah
