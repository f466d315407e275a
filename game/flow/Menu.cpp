#include "game/flow/Menu.h"

#include <fmt/format.h>

#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/ads/Music.h"
#include "game/ads/RewardedAds.h"
#include "game/flow/FlowNames.h"

namespace ah {

namespace {
constexpr int kLevelButtons = 40;

template <int... N>
void registerLevelButtons(TypeBuilder<Menu>& t, std::integer_sequence<int, N...>) {
  (t.method(fmt::format("Level{:02}", N + 1), &Menu::Level<N + 1>), ...);
}
}  // namespace

void Menu::start() {
  prefs().setInt(FlowKeys::kFreeMode, 0);
  prefs().setInt(FlowKeys::kNonStopMode, 0);
  if (GameObject* m = music()) {
    // The loading screen switched the menu music off on the way into the level.
    if (auto* source = m->getComponent<AudioSource>()) source->setEnabled(true);
    if (Music* mc = m->getComponent<Music>(); mc && mc->play) mc->bannershow();
  }
}

Music* Menu::musicComponent() {
  GameObject* m = music();
  return m ? m->getComponent<Music>() : nullptr;
}

GameObject* Menu::music() {
  if (!musicobj) musicobj = Ref<GameObject>(world().find("music"));
  return musicobj.get();
}

void Menu::load(std::string_view scene) {
  world().loadScene(scene);
}

void Menu::enterMap(int map, std::string_view scene) {
  prefs().setInt(FlowKeys::kEndLevel, 0);
  prefs().setInt(FlowKeys::kExitMenu, 0);
  prefs().setInt(FlowKeys::kMap, map);
  load(scene);
}

void Menu::House() {
  // The first visit opens level 1 with the easy option on.
  if (prefs().getInt(FlowKeys::kFirstRun) == 0) {
    prefs().setInt(FlowKeys::kLevelUnlock, 1);
    prefs().setInt(FlowKeys::kFirstRun, 1);
    prefs().setInt(FlowKeys::kEasy, 1);
  }
  enterMap(0, FlowScenes::kLevels);
}

void Menu::Office() {
  enterMap(1, FlowScenes::kLevel2);
}
void Menu::Supermarket() {
  // "Level4", while BackLevels for this map opens "Level3": the shipped flow, kept on purpose.
  enterMap(2, FlowScenes::kLevel4);
}
void Menu::PizzaHouse() {
  enterMap(3, FlowScenes::kMapLoader);
}

void Menu::NonStop() {
  prefs().setInt(FlowKeys::kLevel, 1);
  prefs().setInt(FlowKeys::kExitMenu, 0);
  prefs().setInt(FlowKeys::kEndLevel, 0);
  prefs().setInt(FlowKeys::kNonStopMode, 1);
  // Pizza House (3) is never a non-stop map.
  prefs().setInt(FlowKeys::kMap, world().random().range(0, 3));
  load(FlowScenes::kMapLoader);
}

void Menu::level(int number) {
  prefs().setInt(FlowKeys::kLevel, number);
  // Every tenth level is free play, without a score target.
  if (number % 10 == 0) prefs().setInt(FlowKeys::kFreeMode, 1);
  load(FlowScenes::kMapLoader);
}

void Menu::Menu1() {
  prefs().setInt(FlowKeys::kExitMenu, 0);
  if (Music* m = musicComponent()) m->play = true;
  load(FlowScenes::kLoadingScreen);
}

void Menu::EasyMode() {
  prefs().setInt(FlowKeys::kEasy, prefs().getInt(FlowKeys::kEasy) == 1 ? 0 : 1);
}
void Menu::EasyModeOff() {
  prefs().setInt(FlowKeys::kEasy, 0);
}

void Menu::BackMap() {
  // The older template's map menu, which no button of ours reaches otherwise: kept on purpose.
  load(FlowScenes::kMapMenu);
}
void Menu::BackMain() {
  load(FlowScenes::kMain);
}

void Menu::BackLevels() {
  switch (prefs().getInt(FlowKeys::kMap)) {
    case 0: load(FlowScenes::kLevels); break;
    case 1: load(FlowScenes::kLevel2); break;
    case 2: load(FlowScenes::kLevel3); break;  // not "Level4" as Supermarket: kept on purpose
    case 3: load(FlowScenes::kMapLoader); break;
    default: break;
  }
}

void Menu::ShowRewardedAd() {
  // The result may come after this menu is gone: the link reads empty then.
  RewardedAds::request(world(), RewardedRequester::TemplateMenu,
                       [self = Ref<Menu>(this)](int result) {
                         if (Menu* m = self.get()) m->HandleShowResult(result);
                       });
}

void Menu::HandleShowResult(int result) {
  RewardedAds::handleResult(world(), RewardedRequester::TemplateMenu, result);
}

void Menu::ShowRewardedAdGold() {
  RewardedAds::request(world(), RewardedRequester::TemplateMenuGold,
                       [self = Ref<Menu>(this)](int result) {
                         if (Menu* m = self.get()) m->HandleShowResultGold(result);
                       });
}

void Menu::HandleShowResultGold(int result) {
  RewardedAds::handleResult(world(), RewardedRequester::TemplateMenuGold, result);
}

AH_REFLECT(Menu) {
  t.field(AH_FIELD(musicobj));
  t.method("House", &Menu::House);
  t.method("Office", &Menu::Office);
  t.method("Supermarket", &Menu::Supermarket);
  t.method("PizzaHouse", &Menu::PizzaHouse);
  t.method("NonStop", &Menu::NonStop);
  t.method("EasyMode", &Menu::EasyMode);
  t.method("EasyModeOff", &Menu::EasyModeOff);
  t.method("Menu1", &Menu::Menu1);
  t.method("BackMap", &Menu::BackMap);
  t.method("BackMain", &Menu::BackMain);
  t.method("BackLevels", &Menu::BackLevels);
  t.method("ShowRewardedAd", &Menu::ShowRewardedAd);
  t.method("HandleShowResult", &Menu::HandleShowResult);
  t.method("ShowRewardedAdGold", &Menu::ShowRewardedAdGold);
  t.method("HandleShowResultGold", &Menu::HandleShowResultGold);
  registerLevelButtons(t, std::make_integer_sequence<int, kLevelButtons>{});
}

}  // namespace ah
