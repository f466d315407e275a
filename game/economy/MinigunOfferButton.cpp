/*
 * Opens the offer panel on request and checks each frame whether the weapon is owned, whichever
 * way it was obtained.
 */
#include "game/economy/MinigunOfferButton.h"

#include "kits/fps/Weapon.h"

namespace ah {

AH_REFLECT(MinigunOfferButton) {
  t.field(AH_FIELD(panel));
  t.field(AH_FIELD(minigunobj));
  t.method("Open", &MinigunOfferButton::Open);
}

void MinigunOfferButton::Open() {
  if (GameObject* p = panel.get()) p->setActive(true);
}

void MinigunOfferButton::update() {
  GameObject* gun = minigunobj.get();
  const Weapon* w = gun ? gun->getComponent<Weapon>() : nullptr;
  // A missing object or Weapon counts as not owned, so the button stays.
  if (w && w->owned) gameObject().setActive(false);
}

}  // namespace ah
