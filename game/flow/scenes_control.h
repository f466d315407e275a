#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A development hub: one button per demo scene, build indices 1 to 5.
class scenes_control final : public Behaviour {
  AH_COMPONENT(scenes_control, Behaviour)

 public:
  void onGUI() override;
};

}  // namespace ah
