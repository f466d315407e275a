#pragma once

#include <string_view>

#include "kits/adsdk/AdTypes.h"

namespace ah {

// Full-screen videos by placement that report how the viewing ended.
class RewardedVideoSdk {
 public:
  virtual ~RewardedVideoSdk() = default;
  // True when an advert for the placement can be shown now.
  virtual bool isReady(std::string_view placement) = 0;
  // Calls options.resultCallback once with an AdResult when the advert closes.
  virtual void show(std::string_view placement, RewardedShowOptions options) = 0;
};

}  // namespace ah
