#include "game/ads/AdHolder.h"

#include "engine/core/SystemServices.h"
#include "engine/core/World.h"
#include "kits/adsdk/AdServices.h"

namespace ah {

void AdHolder::reflect(TypeBuilder<AdHolder>& t) {
  t.method("RequestInterstitial", &AdHolder::RequestInterstitial);
  t.method("Exit", &AdHolder::Exit);
}
AH_REGISTER_COMPONENT(AdHolder);

void AdHolder::RequestInterstitial() {
  AdServices& ads = AdServices::of(world());
  inter = ads.bannerInterstitial().createInterstitial(
      ads.settings().bannerInterstitial.interstitialUnit);
  if (inter) inter->loadAd(AdRequest{});
}

void AdHolder::Exit() {
  SystemServices::requestQuit();
}

}  // namespace ah
