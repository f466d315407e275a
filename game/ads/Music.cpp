#include "game/ads/Music.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "kits/adsdk/AdServices.h"
#include "game/story/StoryNames.h"

namespace ah {

Ref<GameObject> Music::music;

AH_REFLECT(Music) {
  t.field(AH_FIELD(play));
  t.method("RequestBanner", &Music::RequestBanner);
  t.method("RequestInterstitial", &Music::RequestInterstitial);
  t.method("ShowInterstitial", &Music::ShowInterstitial);
  t.method("bannershow", &Music::bannershow);
  t.method("bannerhide", &Music::bannerhide);
}

Music* Music::instance() {
  return music ? music->getComponent<Music>() : nullptr;
}

void Music::awake() {
  if (!music) {
    gameObject().keepAcrossLoads();
    music = Ref<GameObject>(&gameObject());
  } else if (music.get() != &gameObject()) {
    // A copy from a reloaded scene: off at once so its music never starts, gone at frame end.
    duplicate_ = true;
    gameObject().setActive(false);
    world().destroy(gameObject());
  }
}

void Music::start() {
  if (duplicate_) return;
  AdServices& ads = AdServices::of(world());
  ads.bannerInterstitial().initialize(ads.settings().bannerInterstitial.applicationId);
  RequestBanner();
  if (bannerdown) bannerdown->show();
  RequestInterstitial();
  ads.fallbackInterstitial().cacheInterstitial(kHomeScreenLocation);
  // Once per run: the level's introduction and the companion's greeting play again.
  prefs().setInt(StoryKeys::kTextInit, 0);
  prefs().setInt(StoryKeys::kTextInitBigBrother, 0);
}

void Music::RequestBanner() {
  AdServices& ads = AdServices::of(world());
  bannerdown = ads.bannerInterstitial().createBanner(ads.settings().bannerInterstitial.bannerUnit,
                                                     AdSize::standardBanner(), AdPosition::Top);
  if (bannerdown) bannerdown->loadAd(AdRequest{});
}

void Music::RequestInterstitial() {
  AdServices& ads = AdServices::of(world());
  inter = ads.bannerInterstitial().createInterstitial(
      ads.settings().bannerInterstitial.interstitialUnit);
  if (inter) inter->loadAd(AdRequest{});
}

void Music::ShowInterstitial() {
  // Never waits for one still loading, and asks for no new one then.
  if (!inter || !inter->isLoaded()) return;
  inter->show();
  inter->destroy();
  RequestInterstitial();
}

void Music::bannershow() {
  if (bannerdown) bannerdown->show();
}

void Music::bannerhide() {
  if (bannerdown) bannerdown->hide();
}

}  // namespace ah
