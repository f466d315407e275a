/*
 * Chooses what the player sees when a rewarded video is asked for, and what follows once it ends.
 * request plays the video if its placement is ready and otherwise picks a substitute that depends
 * on the requester. handleResult takes the outcome with the same requester, logs it, then adds
 * gold, shows another advert or does nothing. The substitutes come from the fallback network or
 * from the interstitial held by the music object.
 */
#include "game/ads/RewardedAds.h"

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "game/ads/Music.h"
#include "kits/adsdk/AdServices.h"
#include "game/economy/EconomyNames.h"

namespace ah {

namespace {

// May show nothing: without a music object the call is skipped, and ShowInterstitial returns early
// while its advert is still loading.
void musicInterstitial() {
  if (Music* m = Music::instance()) m->ShowInterstitial();
}

// A cached fallback advert if there is one, else the music object's interstitial. The pause
// menu's form takes the music object for granted; a missing one is a scene error, reported.
void fallbackOrMusic(World& world, bool musicRequired) {
  FallbackInterstitialSdk& fallback = AdServices::of(world).fallbackInterstitial();
  if (fallback.hasInterstitial(kHomeScreenLocation)) {
    fallback.showInterstitial(kHomeScreenLocation);
  } else if (Music::instance()) {
    musicInterstitial();
  } else if (musicRequired) {
    Log::error("Rewarded advert fallback: no \"music\" object to show an interstitial");
  }
}

}  // namespace

// request both checks and shows the placement chosen here, so readiness is tested on the one that
// plays.
std::string_view RewardedAds::placement(RewardedRequester requester) {
  return requester == RewardedRequester::TemplateMenuGold || requester == RewardedRequester::WeaponOffer
             ? kPlacementRewardedVideo
             : kPlacementVideo;
}

void RewardedAds::showFallbackInterstitial(World& world) {
  AdServices::of(world).fallbackInterstitial().showInterstitial(kHomeScreenLocation);
}

// True means a video was started and took the handler. False means the handler is dropped
// uncalled, even if a substitute advert was shown, so callers cannot wait for a result then.
bool RewardedAds::request(World& world, RewardedRequester requester,
                          std::function<void(int)> handler) {
  RewardedVideoSdk& video = AdServices::of(world).rewardedVideo();
  const std::string_view where = placement(requester);
  if (video.isReady(where)) {
    video.show(where, RewardedShowOptions{std::move(handler)});
    return true;
  }
  switch (requester) {
    case RewardedRequester::LevelPanel: fallbackOrMusic(world, false); break;
    case RewardedRequester::PauseMenu: fallbackOrMusic(world, true); break;
    case RewardedRequester::TemplateMenu: showFallbackInterstitial(world); break;
    // No substitute here: the gold is paid only in handleResult, for a finished video.
    case RewardedRequester::TemplateMenuGold: break;
    case RewardedRequester::WeaponOffer: {
      // The weapon comes without a video; a cached fallback advert shows first if there is one.
      FallbackInterstitialSdk& fallback = AdServices::of(world).fallbackInterstitial();
      if (fallback.hasInterstitial(kHomeScreenLocation)) fallback.showInterstitial(kHomeScreenLocation);
      break;
    }
  }
  return false;
}

// Returns false for a code outside the three known results, which makes handleResult stop before
// it pays or shows anything.
bool RewardedAds::logResult(int result) {
  switch (result) {
    case AdResult::Failed: Log::error("The ad failed to be shown."); return true;
    case AdResult::Skipped: Log::info("The ad was skipped before reaching the end."); return true;
    case AdResult::Finished: Log::info("The ad was successfully shown."); return true;
    default: return false;
  }
}

void RewardedAds::handleResult(World& world, RewardedRequester requester, int result) {
  if (!logResult(result)) return;
  // Skipped and failed videos are treated alike from here on.
  const bool finished = result == AdResult::Finished;
  switch (requester) {
    case RewardedRequester::LevelPanel:
      if (finished)
        musicInterstitial();
      else
        showFallbackInterstitial(world);
      break;
    case RewardedRequester::PauseMenu:
    case RewardedRequester::TemplateMenu:
      if (!finished) showFallbackInterstitial(world);
      break;
    case RewardedRequester::TemplateMenuGold:
      // Adds to the stored balance, so 250 becomes 1250; calling this twice for one video would
      // pay twice.
      if (finished) prefs().setInt(EconomyKeys::kGold, prefs().getInt(EconomyKeys::kGold) + 1000);
      break;
    case RewardedRequester::WeaponOffer: break;  // the offer panel grants or closes itself
  }
}

}  // namespace ah
