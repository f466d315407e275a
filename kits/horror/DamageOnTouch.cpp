/*
 * Turns a press into an ApplyDamage message on the same object, but only while the component is
 * active and enabled; both handlers share one path.
 */
#include "kits/horror/DamageOnTouch.h"

#include "engine/core/MessageArg.h"

namespace ah {

AH_REFLECT(DamageOnTouch) {
  t.field(AH_FIELD(damage));
  t.method("OnTouchDown", &DamageOnTouch::OnTouchDown);
  t.method("OnCustomMouseDown", &DamageOnTouch::OnCustomMouseDown);
}

void DamageOnTouch::OnTouchDown() {
  if (isActiveAndEnabled()) gameObject().sendMessage("ApplyDamage", MessageArg(damage));
}

void DamageOnTouch::OnCustomMouseDown() { OnTouchDown(); }

}  // namespace ah
