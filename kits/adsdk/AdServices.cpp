#include "kits/adsdk/AdServices.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "kits/adsdk/LocalBannerInterstitialSdk.h"
#include "kits/adsdk/LocalFallbackInterstitialSdk.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"

namespace ah {

namespace {

// Prefers the settings the world already carries and reads settings.json only when those are not
// an object. Null stands for having no block.
nlohmann::json adsBlock(const World& world) {
  nlohmann::json settings = world.buildSettings().raw;
  if (!settings.is_object() && Content::exists("settings.json")) {
    std::string error;
    settings = Content::readJson("settings.json", error).value_or(nlohmann::json());
    if (!error.empty()) Log::error(error);
  }
  if (settings.is_object() && settings.contains("ads")) return settings["ads"];
  return nullptr;
}

}  // namespace

AdServices::AdServices(World& world)
    : world_(world), settings_(AdSettings::fromJson(adsBlock(world))) {
  auto banners = std::make_unique<LocalBannerInterstitialSdk>(settings_.bannerInterstitial);
  auto rewarded = std::make_unique<LocalRewardedVideoSdk>(settings_.rewardedVideo);
  auto fallback = std::make_unique<LocalFallbackInterstitialSdk>(settings_.fallbackInterstitial);
  // The raw pointers are taken before the moves below, which leave these local unique_ptrs empty.
  localBanners_ = banners.get();
  localRewarded_ = rewarded.get();
  localFallback_ = fallback.get();
  banners_ = std::move(banners);
  rewarded_ = std::move(rewarded);
  fallback_ = std::move(fallback);

  // A replaced service draws nothing of ours, so it blocks nothing.
  InputSystem& input = world.system<InputSystem>();
  // The lambdas look up the raw pointer at each call, so a later replacement is noticed without
  // registering again.
  bannerBlocker_ = input.addPointerBlocker([this](Vec2 p) {
    return localBanners_ && localBanners_->covers(p, Screen::width(), Screen::height());
  });
  fallbackBlocker_ =
      input.addPointerBlocker([this](Vec2) { return localFallback_ && localFallback_->onScreen(); });
  rewardedBlocker_ =
      input.addPointerBlocker([this](Vec2) { return localRewarded_ && localRewarded_->playing(); });
}

AdServices::~AdServices() = default;

void AdServices::setBannerInterstitial(std::unique_ptr<BannerInterstitialSdk> sdk) {
  // Null is ignored, so banners_ can be dereferenced by its accessor at any time.
  if (!sdk) return;
  localBanners_ = dynamic_cast<LocalBannerInterstitialSdk*>(sdk.get());
  banners_ = std::move(sdk);
}

void AdServices::setRewardedVideo(std::unique_ptr<RewardedVideoSdk> sdk) {
  if (!sdk) return;
  localRewarded_ = dynamic_cast<LocalRewardedVideoSdk*>(sdk.get());
  rewarded_ = std::move(sdk);
}

void AdServices::setFallbackInterstitial(std::unique_ptr<FallbackInterstitialSdk> sdk) {
  if (!sdk) return;
  localFallback_ = dynamic_cast<LocalFallbackInterstitialSdk*>(sdk.get());
  fallback_ = std::move(sdk);
}

void AdServices::configure(const AdSettings& settings) {
  settings_ = settings;
  if (localBanners_) localBanners_->configure(settings.bannerInterstitial);
  if (localRewarded_) localRewarded_->configure(settings.rewardedVideo);
  if (localFallback_) localFallback_->configure(settings.fallbackInterstitial);
}

void AdServices::beginFrame() {
  // Real time: adverts go on while the game is paused.
  const float dt = world_.time().unscaledDeltaTime;
  if (localBanners_) localBanners_->update(dt);
  if (localFallback_) localFallback_->update(dt);
  if (localRewarded_) localRewarded_->update(dt);
}

void AdServices::gui() {
  const int w = Screen::width();
  const int h = Screen::height();
  UiSystem& ui = world_.system<UiSystem>();
  // The video on top: it is the one the player is waiting for. Each one's buttons take only
  // the clicks its own blocker swallowed.
  auto draw = [&](auto* sdk, const std::shared_ptr<PointerBlocker>& blocker) {
    if (!sdk) return;
    ui.beginBlockerGui(blocker->id);
    sdk->draw(w, h);
    ui.endBlockerGui();
  };
  draw(localBanners_, bannerBlocker_);
  draw(localFallback_, fallbackBlocker_);
  draw(localRewarded_, rewardedBlocker_);
}

}  // namespace ah
