#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class FPSPlayer;
class Text;

// The level's panels. A start panel pauses the game until the player picks a monster skin
// and a mode; the finished-game panel (finalgame on) pauses it, shows the mode just finished
// and the time taken, and its OK goes back to the main menu.
class menuandtexts final : public Behaviour {
  AH_COMPONENT(menuandtexts, Behaviour)

 public:
  bool finalgame = false;
  Ref<Text> Textobj;   // the finished-mode message
  Ref<Text> TimeText;  // minutes and seconds
  Ref<GameObject> Dinocounter;
  // Found through the main camera's controller when unset.
  Ref<GameObject> playerObj;
  // Found by the name "music" when unset.
  Ref<GameObject> musicobj;
  // What a skin button shows next.
  Ref<GameObject> textinit;
  Ref<FPSPlayer> fps;

  // "{0:00}:{1:00}" of whole minutes and seconds.
  static std::string formatTime(float seconds);

  void onEnable() override;

  void easy();
  void normal();
  void hard();
  void EXTREME();
  void GHOST();
  void normalskin();
  void clownskin();
  void jasonskin();
  void baldiskin();
  void barbiskin();
  void ladybugskin();
  void minionskin();
  void spongeskin();
  void ironskin();
  void startinit();
  void clickok();
  void ShowRewardedAd();
  void HandleShowResult(int result);
  Sequence delaypub();

 private:
  void chooseMode(int mode);
  void chooseSkin(int number);
};

}  // namespace ah
