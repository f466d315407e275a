/*
 * Each use of the door flips its state and plays the matching clip and sound, or only the locked
 * sound while either lock flag is set. After a move, a sequence switches the collider off for one
 * second.
 */
#include "game/world/opendoor.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider.h"
#include "game/world/WorldSound.h"

namespace ah {

AH_REFLECT(opendoor) {
  t.field(AH_FIELD(myTransform));
  t.field(AH_FIELD(open));
  t.field(AH_FIELD(key));
  t.field(AH_FIELD(code));
  t.field(AH_FIELD(openSound));
  t.field(AH_FIELD(closeSound));
  t.field(AH_FIELD(closedSound));
  t.method("PickUpItem", &opendoor::PickUpItem);
}

namespace {
const SoundAt kDoorSound{0.75f, 1.0f, 1.0f, 1.0f, 500.0f};
}

void opendoor::start() { myTransform = &transform(); }

void opendoor::PickUpItem() {
  const Vec3 at = transform().position();
  if (key || code) {
    playSoundAt(world(), closedSound, at, kDoorSound);
    // Locked both ways: the rattle twice over.
    if (key && code) playSoundAt(world(), closedSound, at, kDoorSound);
    return;
  }
  // The animation is optional: without one the state still flips and the sound still plays.
  auto* anim = getComponent<Animation>();
  if (open) {
    if (anim) anim->play("ZAM_Door_Close");
    open = false;
    playSoundAt(world(), closeSound, at, kDoorSound);
  } else {
    if (anim) anim->play("ZAM_Door_Open");
    open = true;
    playSoundAt(world(), openSound, at, kDoorSound);
  }
  // Reached after either move. The locked branch returns earlier, so a rattling door keeps its
  // collider on.
  startSequence(retard());
}

Sequence opendoor::retard() {
  Ref<Collider> collider = getComponent<Collider>();
  if (collider) collider->setEnabled(false);
  co_await wait(1.0f);
  if (collider) collider->setEnabled(true);
}

}  // namespace ah
