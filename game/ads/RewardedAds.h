#pragma once

#include <functional>
#include <string_view>

namespace ah {

class World;

// Who asks for a rewarded advert: each has its placement, its path when nothing is ready and
// its follow-up per result.
enum class RewardedRequester {
  LevelPanel,        // menuandtexts, Final
  PauseMenu,         // Menugraphicspause
  TemplateMenu,      // Menu ShowRewardedAd
  TemplateMenuGold,  // Menu ShowRewardedAdGold
  WeaponOffer,       // buyminigun
};

// The request and result scheme the menus share. A component's ShowRewardedAd calls request()
// with its own HandleShowResult as the handler (guarded by a Ref, since the result can arrive
// after a scene change); its HandleShowResult(result) calls handleResult().
class RewardedAds {
 public:
  static std::string_view placement(RewardedRequester requester);
  // Shows the requester's placement when ready, with `handler` as the result callback, and says
  // so; otherwise takes the requester's not-ready path and returns false.
  static bool request(World& world, RewardedRequester requester, std::function<void(int)> handler);
  // Writes the result's log line, then the requester's follow-up. Other results do nothing.
  static void handleResult(World& world, RewardedRequester requester, int result);
  // The log line alone; false for a result outside 0..2.
  static bool logResult(int result);
  // Shows the fallback interstitial without asking whether one is cached.
  static void showFallbackInterstitial(World& world);
};

}  // namespace ah
