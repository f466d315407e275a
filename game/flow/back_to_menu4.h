#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A development "MENU" button back to the first scene of the build.
class back_to_menu4 final : public Behaviour {
  AH_COMPONENT(back_to_menu4, Behaviour)

 public:
  void onGUI() override;
};

}  // namespace ah
