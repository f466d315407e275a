#pragma once

#include <functional>
#include <string_view>

namespace ah {

enum class AdPosition { Top, Bottom };

struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize standardBanner() { return {320, 50}; }
};

// A default request: no targeting, no extras.
struct AdRequest {};

// How a rewarded viewing ended. Handlers take a plain int: anything else must be ignored.
namespace AdResult {
inline constexpr int Failed = 0;
inline constexpr int Skipped = 1;
inline constexpr int Finished = 2;
}  // namespace AdResult

struct RewardedShowOptions {
  // Called once, on the main thread, when the advert closes.
  std::function<void(int result)> resultCallback;
};

// The rewarded-video placements the game asks for.
inline constexpr std::string_view kPlacementVideo = "video";
inline constexpr std::string_view kPlacementRewardedVideo = "rewardedVideo";
// The one location of the fallback interstitial service.
inline constexpr std::string_view kHomeScreenLocation = "Home Screen";

}  // namespace ah
