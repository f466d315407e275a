/*
 * Simulates banners and interstitials with timers and immediate-mode drawing. The mutable data
 * sits in one shared State; the views handed to callers own their advert records, while State
 * lists those records weakly, so dropping a view removes its advert. update() advances the loads,
 * a banner's show() and hide() only record a wish, and draw() and covers() ask the same helpers
 * what is visible. An interstitial on screen is kept in State as a flag and a unit name, not as a
 * record, so it stays up after its object is destroyed or released.
 */
#include "kits/adsdk/LocalBannerInterstitialSdk.h"

#include <algorithm>

#include "kits/adsdk/StandInTexts.h"
#include "engine/core/Log.h"
#include "engine/ui/Gui.h"

namespace ah {

namespace {

// Waits for a load: done after `seconds` of real time when the service has fill.
struct Loader {
  bool requested = false;
  bool loaded = false;
  float elapsed = 0;

  // Begins from zero each time, so asking again before a load is done restarts the wait.
  void start() {
    requested = true;
    loaded = false;
    elapsed = 0;
  }
  // Time counts only while a request is open and fill is on; switching fill off holds elapsed
  // where it is until fill returns. With seconds at 1.0 and frames of 0.4, the third call reaches
  // 1.2 and completes the load.
  void advance(float dt, float seconds, bool fill, bool canFill) {
    if (!requested || loaded || !fill || !canFill) return;
    elapsed += dt;
    if (elapsed >= seconds) loaded = true;
  }
};

}  // namespace

struct LocalBannerInterstitialSdk::State {
  AdSettings::BannerInterstitial settings;
  int initializeCount = 0;
  std::string applicationId;
  int bannersCreated = 0;
  int interstitialsCreated = 0;
  int interstitialsShown = 0;
  std::string onScreenUnit;  // the interstitial shown now; empty when none
  // Drawing and blocking go by this flag; the unit name serves the closing log line.
  bool onScreen = false;

  struct Banner {
    std::string unit;
    AdSize size;
    AdPosition position;
    Loader loader;
    // Kept apart from the loader, so show() before or after the load ends in the same visible
    // banner.
    bool wantShown = false;
  };
  // Weak, so the view held by the caller decides how long the advert lives. List order is also
  // drawing order.
  std::vector<std::weak_ptr<Banner>> banners;

  struct Interstitial {
    std::string unit;
    Loader loader;
    // Never reset: a destroyed advert takes no new load and no longer reports itself loaded.
    bool destroyed = false;
  };
  std::vector<std::weak_ptr<Interstitial>> interstitials;
};

namespace {

using State = LocalBannerInterstitialSdk::State;

// Where a banner sits on a screen of w x h pixels: centred, at the top or the bottom.
UiRect bannerRect(const State::Banner& b, float w, float h) {
  const float bw = static_cast<float>(b.size.width);
  const float bh = static_cast<float>(b.size.height);
  // On an 800 x 600 screen, a 320 x 50 banner at the bottom gets x = (800 - 320) / 2 = 240 and y =
  // 600 - 50 = 550.
  return UiRect((w - bw) / 2, b.position == AdPosition::Top ? 0.0f : h - bh, bw, bh);
}

// Both conditions are needed: a wish without an advert shows nothing, and a loaded advert stays
// unseen until show().
bool bannerVisible(const State::Banner& b) { return b.wantShown && b.loader.loaded; }

class LocalBanner final : public BannerView {
 public:
  LocalBanner(std::weak_ptr<State> state, std::shared_ptr<State::Banner> banner)
      : state_(std::move(state)), banner_(std::move(banner)) {}
  void loadAd(const AdRequest&) override {
    // A loaded banner keeps its advert, while a load still under way starts over.
    if (!banner_->loader.loaded) banner_->loader.start();
  }
  void show() override {
    // Logged only when the wish changes, so repeated calls stay quiet. The line may come before
    // the advert has loaded and is visible.
    if (!banner_->wantShown) Log::infof("Banner advert shown ({})", banner_->unit);
    banner_->wantShown = true;
  }
  void hide() override {
    if (banner_->wantShown) Log::infof("Banner advert hidden ({})", banner_->unit);
    banner_->wantShown = false;
  }

 private:
  std::weak_ptr<State> state_;
  std::shared_ptr<State::Banner> banner_;
};

class LocalInterstitial final : public InterstitialAd {
 public:
  LocalInterstitial(std::weak_ptr<State> state, std::shared_ptr<State::Interstitial> ad)
      : state_(std::move(state)), ad_(std::move(ad)) {}
  void loadAd(const AdRequest&) override {
    // Showing blanks the loader, so a further loadAd() can fill the same object again, unless it
    // was destroyed.
    if (!ad_->destroyed && !ad_->loader.loaded) ad_->loader.start();
  }
  bool isLoaded() const override { return !ad_->destroyed && ad_->loader.loaded; }
  void show() override {
    // The caller may hold this object longer than the service lives; with the state gone there is
    // no screen to show on.
    auto state = state_.lock();
    if (!state || !isLoaded()) return;
    // One advert object shows once.
    ad_->loader = {};
    ++state->interstitialsShown;
    // There is a single slot: an advert shown while another is up takes its place, and one close
    // ends it.
    state->onScreen = true;
    state->onScreenUnit = ad_->unit;
    Log::infof("Interstitial advert shown ({})", ad_->unit);
  }
  void destroy() override { ad_->destroyed = true; }

 private:
  std::weak_ptr<State> state_;
  std::shared_ptr<State::Interstitial> ad_;
};

}  // namespace

LocalBannerInterstitialSdk::LocalBannerInterstitialSdk(
    const AdSettings::BannerInterstitial& settings)
    : state_(std::make_shared<State>()) {
  state_->settings = settings;
}

LocalBannerInterstitialSdk::~LocalBannerInterstitialSdk() = default;

void LocalBannerInterstitialSdk::configure(const AdSettings::BannerInterstitial& settings) {
  // update() reads these values each time, so a new duration or fill also applies to loads already
  // under way.
  state_->settings = settings;
}

void LocalBannerInterstitialSdk::initialize(std::string_view applicationId) {
  ++state_->initializeCount;
  state_->applicationId = std::string(applicationId);
}

std::shared_ptr<BannerView> LocalBannerInterstitialSdk::createBanner(std::string_view unitId,
                                                                     AdSize size,
                                                                     AdPosition position) {
  auto banner = std::make_shared<State::Banner>();
  banner->unit = std::string(unitId);
  banner->size = size;
  banner->position = position;
  // The list takes a weak reference. The returned view becomes the record's only owner, as the
  // local pointer is moved into it below.
  state_->banners.push_back(banner);
  ++state_->bannersCreated;
  return std::make_shared<LocalBanner>(state_, std::move(banner));
}

std::shared_ptr<InterstitialAd> LocalBannerInterstitialSdk::createInterstitial(
    std::string_view unitId) {
  auto ad = std::make_shared<State::Interstitial>();
  ad->unit = std::string(unitId);
  state_->interstitials.push_back(ad);
  ++state_->interstitialsCreated;
  return std::make_shared<LocalInterstitial>(state_, std::move(ad));
}

void LocalBannerInterstitialSdk::update(float realSeconds) {
  const auto& s = state_->settings;
  // Released adverts drop out of the lists.
  std::erase_if(state_->banners, [](const auto& w) { return w.expired(); });
  // Clearing both lists first also keeps them from growing as callers create and drop adverts.
  std::erase_if(state_->interstitials, [](const auto& w) { return w.expired(); });
  for (auto& w : state_->banners) {
    // An empty unit is no advert at all.
    if (auto b = w.lock()) b->loader.advance(realSeconds, s.loadSeconds, s.fill, !b->unit.empty());
  }
  for (auto& w : state_->interstitials) {
    if (auto a = w.lock()) a->loader.advance(realSeconds, s.loadSeconds, s.fill, !a->unit.empty());
  }
}

void LocalBannerInterstitialSdk::draw(int screenWidth, int screenHeight) {
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  for (auto& weak : state_->banners) {
    auto b = weak.lock();
    if (!b || !bannerVisible(*b)) continue;
    Gui::setColor(Color(1.0f, 0.85f, 0.2f, 1.0f));
    Gui::box(bannerRect(*b, w, h), standInText(StandInText::Advert));
    // Back to white, so the tint does not carry over to what is drawn next.
    Gui::setColor(Color::white());
  }
  // Drawn after the banners so that the full-screen panel lies over them.
  if (state_->onScreen) {
    Gui::setColor(Color(0.15f, 0.3f, 0.6f, 1.0f));
    Gui::panel(UiRect(0, 0, w, h), standInText(StandInText::Advert));
    Gui::setColor(Color::white());
    Gui::label(UiRect(w / 2 - 100, h / 2 - 10, 200, 20), standInText(StandInText::InterstitialAdvert));
    // Placed from the right edge: on a screen 800 wide the button spans x 710 to 790. The click
    // closes the advert within this same call.
    if (Gui::button(UiRect(w - 90, 10, 80, 30), standInText(StandInText::Close))) closeInterstitial();
  }
}

// Shares its visibility and rectangle helpers with draw(), which keeps the blocked area equal to
// the drawn one as long as both get the same screen size.
bool LocalBannerInterstitialSdk::covers(Vec2 point, int screenWidth, int screenHeight) const {
  if (state_->onScreen) return true;
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  return std::any_of(state_->banners.begin(), state_->banners.end(), [&](const auto& weak) {
    auto b = weak.lock();
    return b && bannerVisible(*b) && bannerRect(*b, w, h).contains(point);
  });
}

int LocalBannerInterstitialSdk::initializeCount() const {
  return state_->initializeCount;
}
const std::string& LocalBannerInterstitialSdk::applicationId() const {
  return state_->applicationId;
}
int LocalBannerInterstitialSdk::bannersCreated() const {
  return state_->bannersCreated;
}
int LocalBannerInterstitialSdk::interstitialsCreated() const {
  return state_->interstitialsCreated;
}
int LocalBannerInterstitialSdk::interstitialsShown() const {
  return state_->interstitialsShown;
}
bool LocalBannerInterstitialSdk::interstitialOnScreen() const {
  return state_->onScreen;
}

int LocalBannerInterstitialSdk::bannersVisible() const {
  return static_cast<int>(
      std::count_if(state_->banners.begin(), state_->banners.end(), [](const auto& w) {
        // A banner released since the last update() is still listed, so the lock can come back
        // empty.
        auto b = w.lock();
        return b && bannerVisible(*b);
      }));
}

void LocalBannerInterstitialSdk::closeInterstitial() {
  // With nothing up, the call changes nothing and logs nothing.
  if (!state_->onScreen) return;
  state_->onScreen = false;
  Log::infof("Interstitial advert closed ({})", state_->onScreenUnit);
  state_->onScreenUnit.clear();
}

}  // namespace ah
