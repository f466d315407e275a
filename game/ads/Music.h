#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/adsdk/BannerInterstitialSdk.h"

namespace ah {

// The music object: one for the whole run. It carries the menu music's audio source, keeps the
// banner and the pending interstitial, and clears the once-per-run keys.
class Music final : public Behaviour {
  AH_COMPONENT(Music, Behaviour)

 public:
  std::shared_ptr<BannerView> bannerdown;
  std::shared_ptr<InterstitialAd> inter;
  // Set when the player enters the level from the main menu; the main menu then shows the
  // banner again.
  bool play = false;

  // The surviving music object, one for all instances; empty until the first registers.
  static Ref<GameObject> music;
  // Its Music component, or null.
  static Music* instance();

  void awake() override;
  void start() override;

  void RequestBanner();
  void RequestInterstitial();
  void ShowInterstitial();
  void bannershow();
  void bannerhide();

 private:
  bool duplicate_ = false;
};

}  // namespace ah
