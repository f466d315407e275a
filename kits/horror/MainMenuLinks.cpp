/*
 * Each button handler passes a fixed settings key to open(), which looks the address up afresh on
 * each press and hands it to the system.
 */
#include "kits/horror/MainMenuLinks.h"

#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SystemServices.h"
#include "engine/core/World.h"

namespace ah {

void MainMenuLinks::MoreGames() {
  open(world(), "developerPage");
}
void MainMenuLinks::RateGame() {
  open(world(), "gamePage");
}

void MainMenuLinks::open(World& world, std::string_view key) {
  const nlohmann::json& settings = world.buildSettings().raw;
  const auto links = settings.find("links");
  // Each test guards the next, so a missing block, a block that is no object, a missing key and a
  // value that is no string all end in the warning.
  if (links == settings.end() || !links->is_object() || !links->contains(key) ||
      !(*links)[key].is_string()) {
    Log::warningf("settings.json has no \"links/{}\" address: the button opens nothing", key);
    return;
  }
  SystemServices::openUrl((*links)[key].get<std::string>());
}

AH_REFLECT(MainMenuLinks) {
  t.method("MoreGames", &MainMenuLinks::MoreGames);
  t.method("RateGame", &MainMenuLinks::RateGame);
}

}  // namespace ah
