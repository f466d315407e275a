#pragma once

#include <memory>

#include "engine/core/World.h"
#include "kits/adsdk/AdSettings.h"
#include "kits/adsdk/BannerInterstitialSdk.h"
#include "kits/adsdk/FallbackInterstitialSdk.h"
#include "kits/adsdk/RewardedVideoSdk.h"

namespace ah {

struct PointerBlocker;
class LocalBannerInterstitialSdk;
class LocalRewardedVideoSdk;
class LocalFallbackInterstitialSdk;

// The three advertising services of one world, alive across scene loads. By default they are
// the local stand-ins, configured from settings.json's "ads" block and drawn with the
// immediate-mode interface on top of everything. Their clocks run on real (unscaled) time, so
// adverts load, play and report while the game is paused.
class AdServices final : public System {
 public:
  explicit AdServices(World& world);
  ~AdServices() override;

  static AdServices& of(World& world) { return world.system<AdServices>(); }

  BannerInterstitialSdk& bannerInterstitial() { return *banners_; }
  RewardedVideoSdk& rewardedVideo() { return *rewarded_; }
  FallbackInterstitialSdk& fallbackInterstitial() { return *fallback_; }
  const AdSettings& settings() const { return settings_; }

  // The stand-ins, for tests and scripted runs to steer; null once replaced.
  LocalBannerInterstitialSdk* localBannerInterstitial() const { return localBanners_; }
  LocalRewardedVideoSdk* localRewardedVideo() const { return localRewarded_; }
  LocalFallbackInterstitialSdk* localFallbackInterstitial() const { return localFallback_; }

  // Another implementation of a service (a platform SDK, a test double).
  void setBannerInterstitial(std::unique_ptr<BannerInterstitialSdk> sdk);
  void setRewardedVideo(std::unique_ptr<RewardedVideoSdk> sdk);
  void setFallbackInterstitial(std::unique_ptr<FallbackInterstitialSdk> sdk);

  // Re-reads a settings block into the stand-ins (tests script fill and readiness this way).
  void configure(const AdSettings& settings);

  void beginFrame() override;
  void gui() override;

 private:
  World& world_;
  AdSettings settings_;
  std::unique_ptr<BannerInterstitialSdk> banners_;
  std::unique_ptr<RewardedVideoSdk> rewarded_;
  std::unique_ptr<FallbackInterstitialSdk> fallback_;
  LocalBannerInterstitialSdk* localBanners_ = nullptr;
  LocalRewardedVideoSdk* localRewarded_ = nullptr;
  LocalFallbackInterstitialSdk* localFallback_ = nullptr;
  // The stand-ins take the pointer where they are drawn, stacked as they are drawn.
  std::shared_ptr<PointerBlocker> bannerBlocker_, fallbackBlocker_, rewardedBlocker_;
};

}  // namespace ah
