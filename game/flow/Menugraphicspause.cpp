/*
 * Runs the pause menu's buttons and ties its slider to the look sensitivity. Each time the menu is
 * enabled it finds the music object, the camera and the look component again, then sets the slider
 * from the live sensitivity; update copies later slider moves back and stores them. The buttons
 * that resume or load a scene set the global time scale to 1 first.
 */
#include "game/flow/Menugraphicspause.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Slider.h"
#include "game/ads/Music.h"
#include "game/ads/RewardedAds.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/MouseLook.h"
#include "kits/horror/MainMenuLinks.h"

namespace ah {

AH_REFLECT(Menugraphicspause) {
  t.field(AH_FIELD(noback));
  t.field(AH_FIELD(main));
  t.field(AH_FIELD(musicobj));
  t.field(AH_FIELD(MouseLookComponent));
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(mainCamTransform));
  t.field(AH_FIELD(mainSlider));
  t.method("Continue", &Menugraphicspause::Continue);
  t.method("Reset", &Menugraphicspause::Reset);
  t.method("Low", &Menugraphicspause::Low);
  t.method("Medium", &Menugraphicspause::Medium);
  t.method("High", &Menugraphicspause::High);
  t.method("Sure", &Menugraphicspause::Sure);
  t.method("No", &Menugraphicspause::No);
  t.method("Yes", &Menugraphicspause::Yes);
  t.method("Exit", &Menugraphicspause::Exit);
  t.method("Privacy", &Menugraphicspause::Privacy);
  t.method("More", &Menugraphicspause::More);
  t.method("Rate", &Menugraphicspause::Rate);
  t.method("ShowRewardedAd", &Menugraphicspause::ShowRewardedAd);
  t.method("HandleShowResult", &Menugraphicspause::HandleShowResult);
}

void Menugraphicspause::onEnable() {
  // Looked up by name only while the field is empty, so an assigned object is kept.
  if (!musicobj) musicobj = Ref<GameObject>(world().find("music"));
  RewardedAds::showFallbackInterstitial(world());
  if (musicobj) {
    if (auto* music = musicobj->getComponent<Music>()) music->ShowInterstitial();
  }
  // With no main camera, the links from an earlier enable stay as they were.
  if (Camera* cam = Camera::main()) {
    mainCamTransform = Ref<Transform>(&cam->transform());
    if (auto* controller = cam->gameObject().getComponent<CameraController>()) {
      playerObj = controller->playerObj;
    }
    if (Transform* rig = cam->transform().parent()) {
      // The look component is expected on the camera's parent, while CameraController sits on the
      // camera itself. If the parent has none, this link becomes empty and the slider has no
      // effect.
      MouseLookComponent = Ref<MouseLook>(rig->gameObject().getComponent<MouseLook>());
    }
  }
  // The live value, not the stored one.
  if (mainSlider && MouseLookComponent) mainSlider->setValue(MouseLookComponent->sensitivity);
}

void Menugraphicspause::update() {
  if (!mainSlider || !MouseLookComponent) return;
  const float value = mainSlider->value();
  // Comparing first limits preference writes to frames where the slider has moved: going from 2 to
  // 2.5 stores once, after which both sides are equal.
  if (MouseLookComponent->sensitivity != value) {
    MouseLookComponent->sensitivity = value;
    prefs().setFloat("senslook", value);
  }
}

void Menugraphicspause::Continue() {
  Time::setTimeScale(1);
  // Hiding the menu by deactivating its object means the next showing runs onEnable again.
  gameObject().setActive(false);
}

void Menugraphicspause::Reset() {
  Time::setTimeScale(1);
  world().loadScene(world().activeScene().name);
}

// Unlike the sensitivity, the chosen quality level is not written to the preferences by this
// class.
void Menugraphicspause::Low() { QualitySettings::setQualityLevel(0, true); }
void Menugraphicspause::Medium() { QualitySettings::setQualityLevel(1, true); }
void Menugraphicspause::High() { QualitySettings::setQualityLevel(2, true); }

// Only swaps the pages and leaves the game paused; No swaps them back, and Yes does the actual
// leaving.
void Menugraphicspause::Sure() {
  if (noback) noback->setActive(true);
  if (main) main->setActive(false);
}

void Menugraphicspause::No() {
  if (noback) noback->setActive(false);
  if (main) main->setActive(true);
}

void Menugraphicspause::Yes() {
  Time::setTimeScale(1);
  prefs().setInt("ExitMenu", 1);
  // Both mode flags are cleared so that neither outlasts the level being left.
  prefs().setInt("FREEMODE", 0);
  prefs().setInt("NonStopMode", 0);
  world().loadScene("loadingscreen");
}

void Menugraphicspause::Exit() { SystemServices::requestQuit(); }

void Menugraphicspause::Privacy() { open("privacyPolicy"); }
void Menugraphicspause::More() { open("developerPage"); }
void Menugraphicspause::Rate() { open("gamePage"); }

void Menugraphicspause::open(std::string_view key) {
  MainMenuLinks::open(world(), key);
}

void Menugraphicspause::ShowRewardedAd() {
  RewardedAds::request(world(), RewardedRequester::PauseMenu,
                       [self = Ref<Menugraphicspause>(this)](int result) {
                         // The callback holds a Ref instead of a bare `this`, so a result that
                         // arrives after the menu is gone is dropped.
                         if (Menugraphicspause* m = self.get()) m->HandleShowResult(result);
                       });
}

void Menugraphicspause::HandleShowResult(int result) {
  RewardedAds::handleResult(world(), RewardedRequester::PauseMenu, result);
}

}  // namespace ah
