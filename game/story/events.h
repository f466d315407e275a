#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

// A story zone the player walks into. Its object's name says which event it sets off on the
// object above it: "explosion1" (a car blows up), "eventhelicopter" (a helicopter passes) or
// "explosion2" (a second blast). Each entry starts its event again.
class events : public Behaviour {
  AH_COMPONENT(events, Behaviour)

 public:
  void onTriggerEnter(Collider& other) override;

  void Eventsnumber();
  void Destroy();

 private:
  GameObject* eventObject() const;
  void playOnEvent(const char* clip);
  Sequence retard();
  Sequence retard2();
  Sequence retard3();
};

}  // namespace ah
