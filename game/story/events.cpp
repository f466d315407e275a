/*
 * Starts a timed event when the player enters, chosen by the name of this zone's object. The clips
 * play on the parent object, while the timing runs as a sequence on the zone itself. A zone with
 * any other name does nothing.
 */
#include "game/story/events.h"

#include "engine/animation/Animation.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/story/CameraShake.h"

namespace ah {

AH_REFLECT(events) {
  t.method("Eventsnumber", &events::Eventsnumber);
  t.method("Destroy", &events::Destroy);
}

void events::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() == "Player") Eventsnumber();
}

void events::Eventsnumber() {
  const std::string& name = gameObject().name();
  if (name == "explosion1") {
    shakeMainCamera(5);
    startSequence(retard());
  }
  if (name == "eventhelicopter") startSequence(retard2());
  if (name == "explosion2") startSequence(retard3());
}

void events::Destroy() {
  world().destroy(gameObject());
}

GameObject* events::eventObject() const {
  // A zone without a parent has no event object; its clip and the removal of the parent are then
  // skipped.
  Transform* parent = transform().parent();
  return parent ? &parent->gameObject() : nullptr;
}

void events::playOnEvent(const char* clip) {
  GameObject* event = eventObject();
  if (Animation* a = event ? event->getComponent<Animation>() : nullptr) a->play(clip);
}

Sequence events::retard() {
  playOnEvent("carexplosion");
  co_await wait(5);
  // The parent is looked up again instead of holding a raw pointer across the five-second wait.
  if (GameObject* event = eventObject()) world().destroy(*event);
}

Sequence events::retard2() {
  playOnEvent("Helicoptermovement");
  co_await wait(10);
  if (GameObject* event = eventObject()) world().destroy(*event);
}

Sequence events::retard3() {
  playOnEvent("explosion2");
  co_await wait(1);
  shakeMainCamera(1);
  co_await wait(8);
  // Unlike the other two events, this one removes the zone and not its parent, about nine seconds
  // after the clip starts.
  world().destroy(gameObject());
}

}  // namespace ah
