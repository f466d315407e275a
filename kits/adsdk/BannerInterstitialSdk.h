#pragma once

#include <memory>
#include <string_view>

#include "kits/adsdk/AdTypes.h"

namespace ah {

// A banner made by the banner and interstitial service. Show and hide may come before the
// advert has loaded: they take effect once it has.
class BannerView {
 public:
  virtual ~BannerView() = default;
  // Loads in the background; never blocks.
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
};

// A full-screen advert. isLoaded() is false until a load has finished, so asking right after
// loadAd() says no.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Displays over the game; does nothing unless loaded.
  virtual void show() = 0;
  // Releases the advert object. One already on screen stays until the player closes it.
  virtual void destroy() = 0;
};

// Banner strips and interstitials, addressed by an application id and per-format unit ids.
class BannerInterstitialSdk {
 public:
  virtual ~BannerInterstitialSdk() = default;
  // May be called more than once.
  virtual void initialize(std::string_view applicationId) = 0;
  // Nothing is shown yet: load and show it.
  virtual std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(std::string_view unitId) = 0;
};

}  // namespace ah
