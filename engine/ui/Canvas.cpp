/*
 * Registers the canvas with its world's UiSystem while enabled and takes it out again when
 * disabled.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace ah {

void Canvas::onEnable() { world().system<UiSystem>().addCanvas(*this); }
void Canvas::onDisable() { world().system<UiSystem>().removeCanvas(*this); }

AH_REFLECT(Canvas) {
  t.field(AH_FIELD(renderMode));
  t.field(AH_FIELD(sortingOrder));
}

}  // namespace ah
