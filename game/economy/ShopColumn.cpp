/*
 * Projects a point in a UI column into the world each frame and puts a 3D object there, sized to
 * match the canvas.
 */
#include "game/economy/ShopColumn.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ah {

AH_REFLECT(ShopColumn) {
  t.field(AH_FIELD(column));
  t.field(AH_FIELD(offset));
  t.field(AH_FIELD(depth)).byDefault(4.0f).range(0.1f, 100);
  t.field(AH_FIELD(referenceHeight)).byDefault(720.0f).range(1, 10000);
  t.method("Place", &ShopColumn::Place);
}

// Place() multiplies from this saved scale; using the current one would compound the factor every
// frame.
void ShopColumn::awake() { authoredScale_ = transform().localScale(); }

void ShopColumn::update() { Place(); }

bool ShopColumn::Place() {
  Camera* camera = Camera::main();
  GameObject* c = column.get();
  const RectTransform* rt = c ? c->getComponent<RectTransform>() : nullptr;
  // The column's rectangle is the last layout's; before the first there is none.
  if (!camera || !rt || rt->rect().width <= 0 || camera->pixelHeight() <= 0) return false;
  const Canvas* canvas = c->getComponentInParent<Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  const UiRect& r = rt->rect();
  // The rectangle is in pixels and the offset in canvas units, so only the offset is scaled: a
  // rectangle at x 100, 200 wide, with offset 10 at scale 1.5 gives 200 + 15 = 215.
  const Vec2 at = Vec2{r.x + r.width * 0.5f, r.y + r.height * 0.5f} + offset * scale;
  transform().setPosition(camera->screenToWorldPoint({at.x, at.y, depth}));
  // Dividing by the view's height cancels the growth an object at fixed depth gets from a taller
  // view. Scale 1.5 at 1080 pixels gives 1.5 * 720 / 1080 = 1, the authored size.
  transform().setLocalScale(authoredScale_ * (scale * referenceHeight / static_cast<float>(camera->pixelHeight())));
  return true;
}

}  // namespace ah
