#include "game/economy/MinigunOfferButton.h"

#include "kits/fps/Weapon.h"

namespace ah {

void MinigunOfferButton::reflect(TypeBuilder<MinigunOfferButton>& t) {
  t.field("panel", &MinigunOfferButton::panel);
  t.field("minigunobj", &MinigunOfferButton::minigunobj);
  t.method("Open", &MinigunOfferButton::Open);
}
AH_REGISTER_COMPONENT(MinigunOfferButton);

void MinigunOfferButton::Open() {
  if (GameObject* p = panel.get()) p->setActive(true);
}

void MinigunOfferButton::update() {
  GameObject* gun = minigunobj.get();
  const Weapon* w = gun ? gun->getComponent<Weapon>() : nullptr;
  if (w && w->owned) gameObject().setActive(false);
}

}  // namespace ah
