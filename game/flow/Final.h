#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

class Text;
class WaveManager;

// The template's level-complete panel: kills, the level's score and the time taken, the level
// end's adverts, then its content with a face flashing now and then. Retry, back to the menu, or
// on to the next of the forty levels.
class Final : public Behaviour {
  AH_COMPONENT(Final, Behaviour)

 public:
  Ref<GameObject> pause;
  Ref<::ah::WaveManager> WaveManager;
  Ref<Text> Kills;
  Ref<Text> Gold;
  Ref<Text> TimeText;
  Ref<GameObject> Dinocounter;
  Ref<GameObject> musicobj;  // "music" when unset
  Ref<GameObject> final1, final2, final3;

  void onEnable() override;

  void Retry();
  void BackMenu();
  void NextLevel();
  void ShowRewardedAd();
  void HandleShowResult(int result);

  // The progression after a level: "Level" and "Map" as NextLevel stores them.
  struct Next {
    int level;
    int map;  // -1: a random map
  };
  static Next nextAfter(int level, int map, bool nonStop);
  // "{0:00}:{1:00}" of whole minutes and seconds.
  static std::string minutesSeconds(float seconds);

 private:
  Sequence delayfinal();
  Sequence delayface();
};

}  // namespace ah
