#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A screen glitch and its hiss that last exactly as long as this object is active.
class Glitch : public Behaviour {
  AH_COMPONENT(Glitch, Behaviour)

 public:
  Ref<GameObject> glitchobject;  // carries the glitch image effect
  Ref<GameObject> glitchsound;   // carries the glitch audio source

  void onEnable() override;
  void onDisable() override;

 private:
  void set(bool on);
};

}  // namespace ah
