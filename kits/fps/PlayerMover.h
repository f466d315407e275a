#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Walker;
class MouseLook;

// Puts the player (the walker) and the camera rig at one of its preset places at once, with no
// fall and no carried velocity. The places are scene objects; MoveToPosition counts from 1.
// While enabled with holdWhileEnabled it keeps the player on the last place.
class PlayerMover : public Behaviour {
  AH_COMPONENT(PlayerMover, Behaviour)

 public:
  std::vector<Ref<Transform>> positions;  // seven in the school
  Ref<Walker> walker;                     // empty: found through the main camera's controller
  Ref<Transform> cameraRig;               // empty: the rig of the main camera's controller
  bool turnView = true;                   // face the place's forward
  bool holdWhileEnabled = false;
  int lastPosition = 0;

  // n = 1..count; false (with a warning) for a place that does not exist.
  bool MoveToPosition(int n);

  void update() override;

 private:
  Walker* target() const;
  Transform* rig() const;
};

}  // namespace ah
