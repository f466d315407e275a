#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class PlayerHooks;

// The kit's own menu, drawn with the immediate-mode interface while the component is enabled
// (the game's menu press switches it). It works at time scale 0: restart (the player's
// RestartMap, then a reload of the level), invulnerability, hunger and thirst together, and
// mouse sensitivity. Its preference key is "Game Type".
class KitMenu : public Behaviour {
  AH_COMPONENT(KitMenu, Behaviour)

 public:
  Ref<GameObject> playerObj;  // empty: through the main camera's controller
  float hungerAmt = -100.0f;  // a restart feeds the player back to full
  float thirstAmt = -100.0f;
  std::string restartScene;   // empty: the current scene
  bool pauseWhileShown = false;  // the kit's own use; the game pauses on its own

  void Restart();
  void ToggleInvulnerable();
  void ToggleHungerThirst();
  PlayerHooks* player() const;

  void onEnable() override;
  void onDisable() override;
  void onGUI() override;

 private:
  float savedScale_ = 1.0f;
};

}  // namespace ah
