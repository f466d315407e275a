#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace ah {

// The "ads" block of content/settings.json: identifiers of the build and how the local
// stand-ins behave (fill, readiness, how long a load or a video takes, in real seconds).
struct AdSettings {
  struct BannerInterstitial {
    std::string applicationId;
    std::string bannerUnit;
    std::string interstitialUnit;
    std::string topBannerUnit;  // empty: that holder gets no advert
    bool fill = true;           // false: loads never complete, as with no network
    float loadSeconds = 1.0f;
  } bannerInterstitial;
  struct RewardedVideo {
    std::string gameId;
    std::map<std::string, bool, std::less<>> ready;  // by placement; absent = not ready
    float videoSeconds = 5.0f;
  } rewardedVideo;
  struct FallbackInterstitial {
    std::string credentials;
    bool fill = true;
    float cacheSeconds = 0.5f;
  } fallbackInterstitial;

  // Reads the block; a wrong type is logged with its JSON path and leaves that default.
  // A missing block gives the defaults (no identifiers, nothing ready).
  static AdSettings fromJson(const nlohmann::json& ads);
};

}  // namespace ah
