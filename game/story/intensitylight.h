#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

class Light;

// A lamp that blinks for ever in one of three patterns: a steady blink of its first two
// children, a police light (its light on and off at random half-second to second steps), or a
// coloured disco flicker of its light.
class intensitylight : public Behaviour {
  AH_COMPONENT(intensitylight, Behaviour)

 public:
  float random = 0;  // the last wait drawn, seconds
  bool police = false;
  bool normal = false;  // ignored when police is set

  void start() override;

 private:
  Light* light() const;
  Sequence lightsnormal();
  Sequence lightspolice();
  Sequence lights();
};

}  // namespace ah
