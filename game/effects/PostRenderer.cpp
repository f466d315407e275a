#include "game/effects/PostRenderer.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace ah {

AH_REFLECT(PostRenderer) {
  t.field(AH_FIELD(texture));
}

void PostRenderer::awake() {
  material_ = Material::create(kShader, "VHS effect");
  if (!material_) return;
  material_->setTexture("_SecondaryTex", texture);
  material_->setFloat("_OffsetPosY", 0.0f);
  material_->setFloat("_OffsetColor", 0.01f);
  material_->setFloat("_OffsetDistortion", 480.0f);
  material_->setFloat("_Intensity", 0.74f);
}

void PostRenderer::onRenderImage(RenderTexture& src, RenderTexture& dst) {
  if (!material_) {
    Graphics::blit(src, dst);
    return;
  }
  Material& m = *material_;
  Random& random = world().random();
  m.setFloat("_OffsetNoiseX", random.range(-0.3f, 0.3f));
  m.setFloat("_OffsetNoiseY", random.range(-0.3f, 0.3f));

  // A vertical jump shrinks by a random share of itself each frame; a new one starts about
  // once in 150 frames.
  const float p = m.getFloat("_OffsetPosY");
  if (p > 0.0f) {
    m.setFloat("_OffsetPosY", p - random.range(0.0f, p));
  } else if (p < 0.0f) {
    m.setFloat("_OffsetPosY", p + random.range(0.0f, -p));
  } else if (random.range(0, 150) == 1) {
    m.setFloat("_OffsetPosY", random.range(-0.01f, 0.01f));
  }

  // Colour separation fades linearly, and is re-armed about once in 400 frames once faded.
  const float c = m.getFloat("_OffsetColor");
  if (c > 0.003f) {
    m.setFloat("_OffsetColor", c - 0.001f);
  } else if (random.range(0, 400) == 1) {
    m.setFloat("_OffsetColor", random.range(0.003f, 0.01f));
  }

  // About one frame in 15 shows strong line distortion; the rest almost none.
  if (random.range(0, 15) == 1) {
    m.setFloat("_OffsetDistortion", random.range(500.0f, 1000.0f));
  } else {
    m.setFloat("_OffsetDistortion", 10000.0f);
  }

  Graphics::blit(src, dst, material_.get());
}

}  // namespace ah
