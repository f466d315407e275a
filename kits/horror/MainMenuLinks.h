#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

class World;

// The main menu's "more games" and "rate game" buttons. They open the developer's page and the
// game's page in the app store; both addresses are build settings, in the "links" block of
// content/settings.json ("developerPage", "gamePage"), so a store change needs no new build.
class MainMenuLinks final : public Behaviour {
  AH_COMPONENT(MainMenuLinks, Behaviour)

 public:
  void MoreGames();
  void RateGame();

  // Opens the address under `key` of the build's "links" block; a missing one is a warning and
  // opens nothing. Every menu's web buttons go through here.
  static void open(World& world, std::string_view key);
};

}  // namespace ah
