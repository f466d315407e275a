/*
 * Keeps a single banner object across scene loads. The first awake claims the static holder;
 * start, which relies on that outcome, then creates, loads and shows the banner.
 */
#include "game/ads/BannerToppp.h"

#include "engine/core/World.h"
#include "kits/adsdk/AdServices.h"

namespace ah {

Ref<GameObject> BannerToppp::holder;

void BannerToppp::awake() {
  if (!holder) {
    gameObject().keepAcrossLoads();
    holder = Ref<GameObject>(&gameObject());
  } else if (holder.get() != &gameObject()) {
    // Remembered so that start, if it still runs on this copy, requests no second banner.
    duplicate_ = true;
    gameObject().setActive(false);
    world().destroy(gameObject());
  }
}

void BannerToppp::start() {
  if (duplicate_) return;
  AdServices& ads = AdServices::of(world());
  banner = ads.bannerInterstitial().createBanner(ads.settings().bannerInterstitial.topBannerUnit,
                                                 AdSize::standardBanner(), AdPosition::Top);
  if (!banner) return;
  banner->loadAd(AdRequest{});
  banner->show();
}

}  // namespace ah
