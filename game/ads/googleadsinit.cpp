/*
 * On start, initializes the world's banner and interstitial service with the application id from
 * its ad settings.
 */
#include "game/ads/googleadsinit.h"

#include "engine/core/World.h"
#include "kits/adsdk/AdServices.h"

namespace ah {

void googleadsinit::start() {
  AdServices& ads = AdServices::of(world());
  ads.bannerInterstitial().initialize(ads.settings().bannerInterstitial.applicationId);
}

}  // namespace ah
