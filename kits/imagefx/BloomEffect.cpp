/*
 * Draws the bloom in a chain of full-screen blits: the bright parts of the picture go into a small
 * target, are blurred there back and forth with a second one, and are combined with the untouched
 * source into the destination. awake() makes the four materials the chain needs, and without them
 * onRenderImage() only copies the picture.
 */
#include "kits/imagefx/BloomEffect.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace ah {

AH_REFLECT(BloomEffect) {
  t.field(AH_FIELD(threshold));
  t.field(AH_FIELD(intensity));
  t.field(AH_FIELD(blurIterations));
  t.field(AH_FIELD(downsample));
}

void BloomEffect::awake() {
  bright_ = Material::create("ImageFx/BloomBright", "Bloom bright pass");
  blurAcross_ = Material::create("ImageFx/BloomBlur", "Bloom blur across");
  blurDown_ = Material::create("ImageFx/BloomBlur", "Bloom blur down");
  combine_ = Material::create("ImageFx/BloomCombine", "Bloom combine");
  // The two blur materials share one shader and differ only in this direction, x here and y below.
  if (blurAcross_) blurAcross_->setVector("_Direction", Vec4(1, 0, 0, 0));
  if (blurDown_) blurDown_->setVector("_Direction", Vec4(0, 1, 0, 0));
}

void BloomEffect::onRenderImage(RenderTexture& src, RenderTexture& dst) {
  if (!bright_ || !blurAcross_ || !blurDown_ || !combine_) {
    Graphics::blit(src, dst);
    return;
  }
  const int factor = std::max(1, downsample);
  // With a factor of 2 a 1920 x 1080 picture is blurred at 960 x 540; the lower limit of 1 keeps a
  // tiny source from giving a target of size 0.
  const int w = std::max(1, src.width() / factor), h = std::max(1, src.height() / factor);
  auto glow = RenderTexture::getTemporary(w, h, 0);
  auto scratch = RenderTexture::getTemporary(w, h, 0);
  bright_->setFloat("_Threshold", threshold);
  Graphics::blit(src, *glow, bright_.get());
  // A round ends with its result back in `glow`, which the combine step reads. With no rounds the
  // bright parts are added unblurred.
  for (int i = 0; i < std::max(0, blurIterations); ++i) {
    Graphics::blit(*glow, *scratch, blurAcross_.get());
    Graphics::blit(*scratch, *glow, blurDown_.get());
  }
  combine_->setFloat("_BloomIntensity", intensity);
  combine_->setTexture("_BloomTex", Texture::fromRenderTexture(glow));
  Graphics::blit(src, dst, combine_.get());
  // Blits run in the order made, so a later pass may take these again this frame.
  RenderTexture::releaseTemporary(scratch);
  RenderTexture::releaseTemporary(glow);
}

}  // namespace ah
