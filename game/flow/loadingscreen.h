#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The screen between the main menu and the level, both ways: the banner stays up for five
// seconds, then it goes with the menu music, and a second later the next scene is asked for.
class loadingscreen final : public Behaviour {
  AH_COMPONENT(loadingscreen, Behaviour)

 public:
  // Found by the name "music" when unset.
  Ref<GameObject> musicobj;

  void onEnable() override;
  // "Main" when the flow returns to the menu, otherwise the level.
  void load();

 private:
  Sequence run();
};

}  // namespace ah
