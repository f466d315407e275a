#pragma once

#include <set>
#include <string>

#include "kits/adsdk/AdSettings.h"
#include "kits/adsdk/FallbackInterstitialSdk.h"

namespace ah {

// The fallback service: one full-screen advert per location, cached after settings'
// cacheSeconds of real time when fill is on, gone once shown (it does not cache again by
// itself). The player closes it with its button.
class LocalFallbackInterstitialSdk final : public FallbackInterstitialSdk {
 public:
  explicit LocalFallbackInterstitialSdk(const AdSettings::FallbackInterstitial& settings);

  void cacheInterstitial(std::string_view location) override;
  bool hasInterstitial(std::string_view location) override;
  void showInterstitial(std::string_view location) override;

  void configure(const AdSettings::FallbackInterstitial& settings);
  // Caches at once, whatever the fill (tests and scripted runs).
  void setCached(std::string_view location, bool cached);

  void update(float realSeconds);
  void draw(int screenWidth, int screenHeight);

  int cacheRequests() const { return cacheRequests_; }
  int shownCount() const { return shown_; }
  bool onScreen() const { return !onScreen_.empty(); }
  void close();

 private:
  AdSettings::FallbackInterstitial settings_;
  std::set<std::string, std::less<>> caching_;
  float cachingFor_ = 0;
  std::set<std::string, std::less<>> cached_;
  std::string onScreen_;
  int cacheRequests_ = 0;
  int shown_ = 0;
};

}  // namespace ah
