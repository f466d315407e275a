#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Switches a target object on and off on a timed sequence that restarts itself: the simplest
// flicker. Logs each switch when `verbose` is set.
class Blinker : public Behaviour {
  AH_COMPONENT(Blinker, Behaviour)

 public:
  Ref<GameObject> target;
  float onSeconds = 0.5f;
  float offSeconds = 0.5f;
  int cycles = 0;  // 0 blinks forever
  bool verbose = false;

  int completedCycles() const { return completed_; }
  void start() override;

 private:
  Sequence blink();
  int completed_ = 0;
};

}  // namespace ah
