#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

// The main menu's "more games" and "rate game" buttons. They open the developer's page and the
// game's page in the app store; both addresses are build settings, in the "links" block of
// content/settings.json ("developerPage", "gamePage"), so a store change needs no new build.
class MainMenuLinks final : public Behaviour {
  AH_COMPONENT(MainMenuLinks, Behaviour)

 public:
  void MoreGames();
  void RateGame();

 private:
  void open(std::string_view key);
};

}  // namespace ah
