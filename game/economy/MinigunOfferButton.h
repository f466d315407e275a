#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The HUD's way to the minigun offer: its button opens the offer panel, and it goes once the
// minigun is the player's, so the offer is not made for a weapon already held.
class MinigunOfferButton : public Behaviour {
  AH_COMPONENT(MinigunOfferButton, Behaviour)

 public:
  Ref<GameObject> panel;      // the offer (`buyminigun`)
  Ref<GameObject> minigunobj;  // its weapon: owned hides the button

  void Open();
  void update() override;
};

}  // namespace ah
