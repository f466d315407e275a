/*
 * Starts the slide animation and a delayed key drop, and fills an optional reading panel at once,
 * without waiting for the drop.
 */
#include "game/world/moveobj.h"

#include "engine/animation/Animation.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "game/world/AmmoPickup.h"

namespace ah {

AH_REFLECT(moveobj) {
  t.field(AH_FIELD(objmove));
  t.field(AH_FIELD(key));
  t.field(AH_FIELD(text));
  t.field(AH_FIELD(textforread));
  t.method("PickUpItem", &moveobj::PickUpItem);
}

void moveobj::PickUpItem() {
  if (objmove) {
    if (auto* anim = objmove->getComponent<Animation>()) anim->play("bookmove");
    startSequence(delayfallkey());
  }
  if (text) {
    text->setActive(true);
    Transform& panel = text->transform();
    // The label is the first child of the panel's first child; if either level is empty the panel
    // still shows, its text unchanged.
    if (panel.childCount() > 0 && panel.child(0)->childCount() > 0) {
      GameObject& label = panel.child(0)->child(0)->gameObject();
      if (auto* t = label.getComponent<Text>()) t->text = textforread;
      if (auto* t = label.getComponent<Text3D>()) t->text = textforread;
    }
  }
}

Sequence moveobj::delayfallkey() {
  co_await wait(2.0f);
  // Without a key the sequence ends here; the slide has already been started.
  if (!key) co_return;
  if (auto* item = key->getComponent<AmmoPickup>()) {
    item->fall = true;
    item->delaysoundkey1();
  }
}

}  // namespace ah
