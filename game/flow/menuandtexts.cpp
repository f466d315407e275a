/*
 * Drives the panels that pause the level. onEnable finds the player and the music, stops time and,
 * on a finished-game panel, asks for ads and fills in the mode and time texts. The skin buttons
 * store a number on the player and bring up the next object; the mode buttons store the mode in
 * the preferences, restart time and close the panel through delaypub. That stored mode links the
 * two panels, since the finished one reads it back to choose its message.
 */
#include "game/flow/menuandtexts.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "game/ads/Music.h"
#include "game/ads/RewardedAds.h"
#include "game/economy/DinosaurCount.h"
#include "game/flow/LocalisedMessage.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"

namespace ah {

AH_REFLECT(menuandtexts) {
  t.field(AH_FIELD(finalgame));
  t.field(AH_FIELD(Textobj));
  t.field(AH_FIELD(TimeText));
  t.field(AH_FIELD(Dinocounter));
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(musicobj));
  t.field(AH_FIELD(textinit));
  t.field(AH_FIELD(fps));
  t.method("easy", &menuandtexts::easy);
  t.method("normal", &menuandtexts::normal);
  t.method("hard", &menuandtexts::hard);
  t.method("EXTREME", &menuandtexts::EXTREME);
  t.method("GHOST", &menuandtexts::GHOST);
  t.method("normalskin", &menuandtexts::normalskin);
  t.method("clownskin", &menuandtexts::clownskin);
  t.method("jasonskin", &menuandtexts::jasonskin);
  t.method("baldiskin", &menuandtexts::baldiskin);
  t.method("barbiskin", &menuandtexts::barbiskin);
  t.method("ladybugskin", &menuandtexts::ladybugskin);
  t.method("minionskin", &menuandtexts::minionskin);
  t.method("spongeskin", &menuandtexts::spongeskin);
  t.method("ironskin", &menuandtexts::ironskin);
  t.method("startinit", &menuandtexts::startinit);
  t.method("clickok", &menuandtexts::clickok);
  t.method("ShowRewardedAd", &menuandtexts::ShowRewardedAd);
  t.method("HandleShowResult", &menuandtexts::HandleShowResult);
}

namespace {

// The message ends where the time, a separate text, follows.
constexpr LocalisedMessage kFinished[] = {
    {"you finished EASY MODE in", "vous avez terminé le mode facile dans",
     "hai finito la modalità facile in", "Sie haben den einfachen Modus in beendet",
     "has terminado el modo fácil en", "você terminou o modo fácil em",
     "Вы закончили легкий режим в", "您完成了简易模式"},
    {"you finished NORMAL MODE in", "vous avez terminé le mode normal",
     "hai finito la modalità normale in", "Sie haben den normalen Modus in beendet",
     "has terminado el modo normal en", "você terminou o modo normal em",
     "вы закончили нормальный режим в", "您在完成普通模式"},
    {"you finished HARD MODE in", "vous avez terminé le mode difficile dans",
     "hai finito la modalità difficile in", "Sie haben den Hard-Modus in beendet",
     "has terminado el modo difícil en", "você terminou o modo difícil em",
     "Вы закончили жесткий режим в", "你完成了硬模式"},
    {"you finished EXTREME MODE in", "vous avez terminé le mode extrême",
     "hai finito la modalità estrema in", "Sie haben den Extremmodus in beendet",
     "has terminado el modo extremo en", "você terminou o modo extremo em",
     "Вы закончили экстремальный режим в", "您完成了极限模式"},
    {"you finished GHOST MODE in", "vous avez terminé le mode fantôme",
     "hai finito la modalità fantasma in", "Sie haben den Geistermodus in beendet",
     "has terminado el modo fantasma en", "você terminou o modo fantasma em",
     "Вы закончили режим призрака в", "你完成了幽灵模式"},
};

// Gives null when the object is missing or has no CameraController, so a failed lookup can be
// passed straight in.
GameObject* playerOf(GameObject* cameraObject) {
  if (!cameraObject) return nullptr;
  auto* controller = cameraObject->getComponent<CameraController>();
  return controller ? controller->playerObj.get() : nullptr;
}

}  // namespace

std::string menuandtexts::formatTime(float seconds) {
  // For 125.7 seconds this gives 2 minutes and, with 120 taken off, 5 seconds, so "02:05". Minutes
  // are not carried into hours: 3600 seconds reads "60:00".
  const int minutes = static_cast<int>(std::floor(seconds / 60));
  const int rest = static_cast<int>(std::floor(seconds - static_cast<float>(minutes) * 60));
  return fmt::format("{:02}:{:02}", minutes, rest);
}

void menuandtexts::onEnable() {
  if (!musicobj) musicobj = Ref<GameObject>(world().find("music"));
  if (!playerObj) playerObj = Ref<GameObject>(playerOf(world().find("Main Camera")));
  if (playerObj) fps = Ref<FPSPlayer>(playerObj->getComponent<FPSPlayer>());
  // The main camera's controller has the last word on playerObj, even over one set in the scene.
  if (Camera* cam = Camera::main()) {
    if (GameObject* p = playerOf(&cam->gameObject())) playerObj = Ref<GameObject>(p);
  }
  // Both kinds of panel stop time; a mode button or clickok starts it again.
  Time::setTimeScale(0);
  if (!finalgame) return;

  ShowRewardedAd();
  if (musicobj) {
    if (auto* music = musicobj->getComponent<Music>()) music->ShowInterstitial();
  }
  float elapsed = 0;
  if (Dinocounter) {
    if (auto* counter = Dinocounter->getComponent<DinosaurCount>()) elapsed = counter->Timepositive;
  }
  if (TimeText) TimeText->text = formatTime(elapsed);
  const int mode = prefs().getInt("mode");
  // kFinished has five rows, so the range check keeps a stray stored number from reading past the
  // table; the message is then left as it was.
  if (Textobj && mode >= 0 && mode <= 4) kFinished[mode].apply(*Textobj);
}

void menuandtexts::chooseMode(int mode) {
  startSequence(delaypub());
  // The finished-game panel uses this number as a row of kFinished, so the numbers the mode
  // buttons pass must keep to the order of that table.
  prefs().setInt("mode", mode);
  // The level runs while the panel is still up.
  Time::setTimeScale(1);
}

void menuandtexts::easy() { chooseMode(0); }
void menuandtexts::normal() { chooseMode(1); }
void menuandtexts::hard() { chooseMode(2); }

void menuandtexts::EXTREME() {
  chooseMode(3);
  // Fog and camera background get the same black, so what fades into the fog blends with the empty
  // background.
  RenderSettings::setFogColor(Color::black());
  if (Camera* cam = Camera::main()) cam->backgroundColor = Color::black();
}

void menuandtexts::GHOST() {
  chooseMode(4);
  if (playerObj) {
    if (auto* player = playerObj->getComponent<FPSPlayer>()) player->regenerateHealth = true;
  }
}

void menuandtexts::chooseSkin(int number) {
  // Without a player the number is not stored, but the panel still moves on to the next object.
  if (fps) fps->skin = number;
  startinit();
}

void menuandtexts::normalskin() { chooseSkin(1); }
void menuandtexts::clownskin() { chooseSkin(2); }
void menuandtexts::jasonskin() { chooseSkin(3); }
void menuandtexts::baldiskin() { chooseSkin(4); }
void menuandtexts::barbiskin() { chooseSkin(5); }
void menuandtexts::ladybugskin() { chooseSkin(6); }
void menuandtexts::minionskin() { chooseSkin(7); }
void menuandtexts::spongeskin() { chooseSkin(8); }
void menuandtexts::ironskin() { chooseSkin(9); }

void menuandtexts::startinit() {
  if (textinit) textinit->setActive(true);
  gameObject().setActive(false);
}

void menuandtexts::clickok() {
  // Undoes the pause from onEnable on either panel; only the finished-game one also leaves the
  // level.
  Time::setTimeScale(1);
  if (finalgame) world().loadScene("Main");
}

// Closes the panel two waits after a mode is picked: the fallback interstitial is asked for at
// once, the rewarded ad after the first wait, and the object goes off after the second.
Sequence menuandtexts::delaypub() {
  RewardedAds::showFallbackInterstitial(world());
  co_await wait(1.0);
  ShowRewardedAd();
  co_await wait(1.0);
  gameObject().setActive(false);
}

void menuandtexts::ShowRewardedAd() {
  // The result may come after the panel is gone: the link reads empty then.
  RewardedAds::request(world(), RewardedRequester::LevelPanel,
                       [self = Ref<menuandtexts>(this)](int result) {
                         if (menuandtexts* m = self.get()) m->HandleShowResult(result);
                       });
}

// Passes on the same requester that ShowRewardedAd asked with, so the result is handled as the
// level panel's.
void menuandtexts::HandleShowResult(int result) {
  RewardedAds::handleResult(world(), RewardedRequester::LevelPanel, result);
}

}  // namespace ah
