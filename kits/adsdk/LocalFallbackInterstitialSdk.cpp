/*
 * Moves each location's advert through three places: requested in caching_, available in cached_,
 * and on screen as the name in onScreen_. cacheInterstitial() and then update() bring it to
 * cached_, showInterstitial() takes it out and puts it up, and close() clears the screen.
 */
#include "kits/adsdk/LocalFallbackInterstitialSdk.h"

#include "kits/adsdk/StandInTexts.h"
#include "engine/core/Log.h"
#include "engine/ui/Gui.h"

namespace ah {

LocalFallbackInterstitialSdk::LocalFallbackInterstitialSdk(
    const AdSettings::FallbackInterstitial& settings)
    : settings_(settings) {}

void LocalFallbackInterstitialSdk::configure(const AdSettings::FallbackInterstitial& settings) {
  settings_ = settings;
}

void LocalFallbackInterstitialSdk::cacheInterstitial(std::string_view location) {
  ++cacheRequests_;
  if (cached_.count(location)) return;
  // One timer serves the whole batch and restarts only for its first request. With cacheSeconds at
  // 0.5, a location added when the timer stands at 0.4 is ready 0.1 seconds later, together with
  // the others.
  if (caching_.empty()) cachingFor_ = 0;
  caching_.emplace(location);
}

bool LocalFallbackInterstitialSdk::hasInterstitial(std::string_view location) {
  return cached_.count(location) > 0;
}

void LocalFallbackInterstitialSdk::showInterstitial(std::string_view location) {
  auto it = cached_.find(location);
  // While another advert is up, the cached one is kept for later instead of being used up.
  if (it == cached_.end() || onScreen()) return;
  cached_.erase(it);
  onScreen_ = std::string(location);
  ++shown_;
  Log::infof("Fallback interstitial advert shown ({})", location);
}

void LocalFallbackInterstitialSdk::setCached(std::string_view location, bool cached) {
  if (cached) {
    cached_.emplace(location);
  } else if (auto it = cached_.find(location); it != cached_.end()) {
    cached_.erase(it);
  }
}

void LocalFallbackInterstitialSdk::update(float realSeconds) {
  if (caching_.empty() || !settings_.fill) return;
  cachingFor_ += realSeconds;
  if (cachingFor_ < settings_.cacheSeconds) return;
  // A location may already be there through setCached(); the set then simply keeps its one entry.
  cached_.insert(caching_.begin(), caching_.end());
  caching_.clear();
}

void LocalFallbackInterstitialSdk::close() {
  // An empty name means that nothing is on screen.
  if (onScreen_.empty()) return;
  Log::infof("Fallback interstitial advert closed ({})", onScreen_);
  onScreen_.clear();
}

void LocalFallbackInterstitialSdk::draw(int screenWidth, int screenHeight) {
  if (onScreen_.empty()) return;
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  Gui::setColor(Color(0.45f, 0.15f, 0.45f, 1.0f));
  Gui::panel(UiRect(0, 0, w, h), standInText(StandInText::Advert));
  Gui::setColor(Color::white());
  Gui::label(UiRect(w / 2 - 100, h / 2 - 10, 200, 20), standInText(StandInText::FullScreenAdvert));
  if (Gui::button(UiRect(w - 90, 10, 80, 30), standInText(StandInText::Close))) close();
}

}  // namespace ah
