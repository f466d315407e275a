#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/adsdk/BannerInterstitialSdk.h"

namespace ah {

// Holds an interstitial it loads on request (nothing shows it) and quits the game.
class AdHolder final : public Behaviour {
  AH_COMPONENT(AdHolder, Behaviour)

 public:
  std::shared_ptr<InterstitialAd> inter;

  void RequestInterstitial();
  void Exit();
};

}  // namespace ah
