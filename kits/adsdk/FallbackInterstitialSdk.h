#pragma once

#include <string_view>

namespace ah {

// Interstitials at named locations, used when the other services have nothing to show.
class FallbackInterstitialSdk {
 public:
  virtual ~FallbackInterstitialSdk() = default;
  virtual void cacheInterstitial(std::string_view location) = 0;
  virtual bool hasInterstitial(std::string_view location) = 0;
  // With nothing cached this shows nothing.
  virtual void showInterstitial(std::string_view location) = 0;
};

}  // namespace ah
