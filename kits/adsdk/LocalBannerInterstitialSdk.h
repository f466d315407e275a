#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "kits/adsdk/AdSettings.h"
#include "kits/adsdk/BannerInterstitialSdk.h"

namespace ah {

// The banner and interstitial service as the player sees it with no network behind it: a
// 320 x 50 strip at the top of the screen and full-screen interstitials with a close button.
// Loads finish after settings' loadSeconds of real time, when fill is on.
class LocalBannerInterstitialSdk final : public BannerInterstitialSdk {
 public:
  struct State;

  explicit LocalBannerInterstitialSdk(const AdSettings::BannerInterstitial& settings);
  ~LocalBannerInterstitialSdk() override;

  void initialize(std::string_view applicationId) override;
  std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                           AdPosition position) override;
  std::shared_ptr<InterstitialAd> createInterstitial(std::string_view unitId) override;

  void configure(const AdSettings::BannerInterstitial& settings);
  void update(float realSeconds);
  // Draws the visible banners and the interstitial on screen, and takes the close button.
  void draw(int screenWidth, int screenHeight);
  // Whether what draw() shows covers the point: the whole screen under an interstitial, else
  // the visible banners' strips. The pointer there is the advert's.
  bool covers(Vec2 point, int screenWidth, int screenHeight) const;

  // What a player would see, for tests and scripted runs.
  int initializeCount() const;
  const std::string& applicationId() const;
  int bannersCreated() const;
  // Banners loaded and shown right now.
  int bannersVisible() const;
  int interstitialsCreated() const;
  int interstitialsShown() const;
  bool interstitialOnScreen() const;
  // The player closes the interstitial on screen.
  void closeInterstitial();

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ah
