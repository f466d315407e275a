/*
 * Loads an interstitial on request and passes a quit request to the system, both methods being
 * reachable by name through reflection.
 */
#include "game/ads/AdHolder.h"

#include "engine/core/SystemServices.h"
#include "engine/core/World.h"
#include "kits/adsdk/AdServices.h"

namespace ah {

AH_REFLECT(AdHolder) {
  t.method("RequestInterstitial", &AdHolder::RequestInterstitial);
  t.method("Exit", &AdHolder::Exit);
}

void AdHolder::RequestInterstitial() {
  AdServices& ads = AdServices::of(world());
  // A repeated request replaces the pointer, dropping this holder's share of the earlier advert.
  inter = ads.bannerInterstitial().createInterstitial(
      ads.settings().bannerInterstitial.interstitialUnit);
  if (inter) inter->loadAd(AdRequest{});
}

void AdHolder::Exit() {
  SystemServices::requestQuit();
}

}  // namespace ah
