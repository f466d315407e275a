#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/adsdk/BannerInterstitialSdk.h"

namespace ah {

// A second banner that survives loads, on its own top-banner unit (empty by default, and an
// empty unit shows nothing).
class BannerToppp final : public Behaviour {
  AH_COMPONENT(BannerToppp, Behaviour)

 public:
  std::shared_ptr<BannerView> banner;

  // The surviving holder, one for all instances.
  static Ref<GameObject> holder;

  void awake() override;
  void start() override;

 private:
  bool duplicate_ = false;
};

}  // namespace ah
