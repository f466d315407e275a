#include "game/world/opendoor.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider.h"
#include "game/world/WorldSound.h"

namespace ah {

void opendoor::reflect(TypeBuilder<opendoor>& t) {
  t.field("myTransform", &opendoor::myTransform);
  t.field("open", &opendoor::open);
  t.field("key", &opendoor::key);
  t.field("code", &opendoor::code);
  t.field("openSound", &opendoor::openSound);
  t.field("closeSound", &opendoor::closeSound);
  t.field("closedSound", &opendoor::closedSound);
  t.method("PickUpItem", &opendoor::PickUpItem);
}
AH_REGISTER_COMPONENT(opendoor);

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
  startSequence(retard());
}

Sequence opendoor::retard() {
  Ref<Collider> collider = getComponent<Collider>();
  if (collider) collider->setEnabled(false);
  co_await wait(1.0f);
  if (collider) collider->setEnabled(true);
}

}  // namespace ah
