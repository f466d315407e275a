#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace ah {

class GameObject;
class Music;

// The button operations of the main menu's way into the level and of the template's map and
// level-select menus. Each writes its flow keys and asks for the next scene; the scene itself
// decides which of them a player can reach.
class Menu final : public Behaviour {
  AH_COMPONENT(Menu, Behaviour)

 public:
  // The persistent music object; found by the name "music" when the scene leaves it empty.
  Ref<GameObject> musicobj;

  void start() override;

  // Map menu.
  void House();
  void Office();
  void Supermarket();
  void PizzaHouse();
  void NonStop();
  void EasyMode();
  void EasyModeOff();
  // The level buttons Level01 ... Level40.
  template <int N>
  void Level() {
    level(N);
  }
  void level(int number);
  // Main menu.
  void Menu1();
  // Navigation.
  void BackMap();
  void BackMain();
  void BackLevels();
  // Adverts: a video the player may skip, and one watched for 1000 gold.
  void ShowRewardedAd();
  void HandleShowResult(int result);
  void ShowRewardedAdGold();
  void HandleShowResultGold(int result);

 private:
  void enterMap(int map, std::string_view scene);
  void load(std::string_view scene);
  GameObject* music();
  Music* musicComponent();
};

}  // namespace ah
