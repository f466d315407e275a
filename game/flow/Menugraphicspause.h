#pragma once

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class MouseLook;
class Slider;

// The pause menu "MenuPause": continue, restart, quality, look sensitivity, a confirmed way
// back to the main menu, quitting and three web pages. The player shows it on the pause press
// and has already frozen the game; every way out but quitting and the pages runs it again.
class Menugraphicspause final : public Behaviour {
  AH_COMPONENT(Menugraphicspause, Behaviour)

 public:
  Ref<GameObject> noback;  // the confirm page
  Ref<GameObject> main;    // the main page
  Ref<GameObject> musicobj;
  Ref<MouseLook> MouseLookComponent;
  Ref<GameObject> playerObj;
  Ref<Transform> mainCamTransform;
  Ref<Slider> mainSlider;

  void onEnable() override;
  void update() override;

  void Continue();
  void Reset();
  void Low();
  void Medium();
  void High();
  void Sure();
  void No();
  void Yes();
  void Exit();
  void Privacy();
  void More();
  void Rate();
  void ShowRewardedAd();
  void HandleShowResult(int result);

 private:
  // The addresses are build settings ("links" in content/settings.json).
  void open(std::string_view key);
};

}  // namespace ah
