#include "kits/horror/DamageOnTouch.h"

#include "engine/core/MessageArg.h"

namespace ah {

void DamageOnTouch::reflect(TypeBuilder<DamageOnTouch>& t) {
  t.field("damage", &DamageOnTouch::damage);
  t.method("OnTouchDown", &DamageOnTouch::OnTouchDown);
  t.method("OnCustomMouseDown", &DamageOnTouch::OnCustomMouseDown);
}
AH_REGISTER_COMPONENT(DamageOnTouch);

void DamageOnTouch::OnTouchDown() {
  if (isActiveAndEnabled()) gameObject().sendMessage("ApplyDamage", MessageArg(damage));
}

void DamageOnTouch::OnCustomMouseDown() { OnTouchDown(); }

}  // namespace ah
