/*
 * Ages one piece each frame and, past its lifetime, lowers the alpha of its material until the
 * piece is destroyed.
 */
#include "kits/imagefx/ShatterPiece.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace ah {

AH_REFLECT(ShatterPiece) {
  t.field(AH_FIELD(lifetime));
  t.field(AH_FIELD(fadeTime));
}

void ShatterPiece::update() {
  age_ += Time::deltaTime();
  if (age_ < lifetime) return;
  // Share of the fade still to come: with a lifetime of 2 and a fade of 1, age 2.25 gives 0.75. A
  // fade time of 0 removes the piece in this same update.
  const float left = fadeTime > 0.0f ? 1.0f - (age_ - lifetime) / fadeTime : 0.0f;
  if (auto* renderer = getComponent<MeshRenderer>()) {
    // The renderer's own instance: the other pieces share the original material.
    if (Material* m = renderer->material()) {
      // The negative start value marks a fade not yet begun. The alpha is read once, since reading
      // it again later would multiply values already faded.
      if (startAlpha_ < 0.0f) {
        startAlpha_ = m->color().a;
        m->setTransparent(true);
      }
      Color c = m->color();
      c.a = startAlpha_ * std::clamp(left, 0.0f, 1.0f);
      m->setColor(c);
    }
  }
  if (left <= 0.0f) world().destroy(gameObject());
}

}  // namespace ah
