#include <vector>

#include "engine/core/Log.h"
#include "kits/adsdk/AdSettings.h"
#include "kits/adsdk/LocalBannerInterstitialSdk.h"
#include "kits/adsdk/LocalFallbackInterstitialSdk.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

TEST(AdSettings, ReadsTheBlockAndNamesWhatIsWrong) {
  LogCapture capture;
  // Good and bad values are mixed on purpose: fill is a string, one ready entry is a number and
  // fallbackInterstitial is an array. A bad value may cost only itself, so its neighbours still
  // have to be read.
  const auto s = AdSettings::fromJson(nlohmann::json::parse(R"({
    "bannerInterstitial": {"applicationId": "app", "bannerUnit": "b", "fill": "yes", "loadSeconds": 2},
    "rewardedVideo": {"ready": {"video": true, "rewardedVideo": 1}, "videoSeconds": 3},
    "fallbackInterstitial": []
  })"));
  EXPECT_EQ(s.bannerInterstitial.applicationId, "app");
  EXPECT_EQ(s.bannerInterstitial.bannerUnit, "b");
  EXPECT_TRUE(s.bannerInterstitial.fill) << "a wrong type keeps the default";
  EXPECT_FLOAT_EQ(s.bannerInterstitial.loadSeconds, 2);
  EXPECT_FLOAT_EQ(s.rewardedVideo.videoSeconds, 3);
  EXPECT_TRUE(s.rewardedVideo.ready.at("video"));
  // An entry of the wrong type is dropped, not stored as false, which is why this asks for the key
  // with count.
  EXPECT_FALSE(s.rewardedVideo.ready.count("rewardedVideo"));
  // The parsed text has no "ads" key, so the /ads prefix of the path comes from fromJson.
  EXPECT_TRUE(Log::contains("settings.json: /ads/bannerInterstitial/fill: wrong type (\"yes\")",
                            LogLevel::Error));
  EXPECT_TRUE(
      Log::contains("settings.json: /ads/rewardedVideo/ready/rewardedVideo: expected true or false",
                    LogLevel::Error));
  EXPECT_TRUE(Log::contains("settings.json: /ads/fallbackInterstitial: expected an object",
                            LogLevel::Error));

  // nullptr becomes a JSON null, which has to give plain defaults.
  const auto none = AdSettings::fromJson(nullptr);
  EXPECT_TRUE(none.rewardedVideo.ready.empty()) << "no block: nothing is ready";
}

AdSettings::BannerInterstitial bannerSettings(bool fill) {
  AdSettings::BannerInterstitial s;
  s.fill = fill;
  s.loadSeconds = 1.0f;
  return s;
}

TEST(LocalBannerInterstitialSdk, BannersShowOnceLoadedAndNeverWithoutFill) {
  LogCapture capture;
  for (bool fill : {true, false}) {
    LocalBannerInterstitialSdk sdk(bannerSettings(fill));
    auto banner = sdk.createBanner("unit", AdSize::standardBanner(), AdPosition::Top);
    banner->show();  // before any load: remembered
    // Two seconds is longer than the one-second load, so a load started by show() alone would be
    // visible here.
    sdk.update(2);
    EXPECT_EQ(sdk.bannersVisible(), 0) << "nothing loads without a request";
    banner->loadAd({});
    sdk.update(0.5f);
    EXPECT_EQ(sdk.bannersVisible(), 0);
    // The wait counts from loadAd: 0.5 + 0.6 = 1.1 s passes the one-second load, while the 2 s
    // before the request did not help.
    sdk.update(0.6f);
    EXPECT_EQ(sdk.bannersVisible(), fill ? 1 : 0);
    banner->hide();
    EXPECT_EQ(sdk.bannersVisible(), 0);
    banner.reset();
    sdk.update(0);
    EXPECT_EQ(sdk.bannersVisible(), 0) << "a released banner is gone";
  }
}

TEST(LocalBannerInterstitialSdk, AnInterstitialShowsOnceAndSurvivesItsDestroy) {
  LocalBannerInterstitialSdk sdk(bannerSettings(true));
  auto ad = sdk.createInterstitial("unit");
  ad->show();
  EXPECT_EQ(sdk.interstitialsShown(), 0) << "not loaded";
  ad->loadAd({});
  EXPECT_FALSE(ad->isLoaded()) << "a fresh request is still loading";
  // Exactly loadSeconds, so a load counts as done when the time reaches the limit, not only beyond
  // it.
  sdk.update(1.0f);
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  ad->destroy();
  EXPECT_TRUE(sdk.interstitialOnScreen())
      << "destroy releases the object, not the advert on screen";
  EXPECT_FALSE(ad->isLoaded());
  ad->loadAd({});
  sdk.update(2.0f);
  EXPECT_FALSE(ad->isLoaded()) << "a destroyed advert loads no more";
  ad->show();
  // The one counted showing is the one before destroy(); the early show() and the one just above
  // add nothing.
  EXPECT_EQ(sdk.interstitialsShown(), 1);
  sdk.closeInterstitial();
  EXPECT_FALSE(sdk.interstitialOnScreen());
  auto noUnit = sdk.createInterstitial("");
  noUnit->loadAd({});
  sdk.update(2.0f);
  EXPECT_FALSE(noUnit->isLoaded()) << "an empty unit gets no advert";
}

TEST(LocalRewardedVideoSdk, ReportsEachViewingOnceAfterTheShowCall) {
  AdSettings::RewardedVideo settings;
  settings.videoSeconds = 2;
  settings.ready["video"] = true;
  struct Case {
    const char* name;
    void (*act)(LocalRewardedVideoSdk&);
    float watch;  // seconds of real time after acting
    std::vector<int> expected;
    bool twice = false;
  };
  // In the last case both calls push into one vector, so the order matters: the refused second
  // request reports Failed before the skipped video reports.
  const Case cases[] = {
      {"watched to the end", [](LocalRewardedVideoSdk&) {}, 2.5f, {AdResult::Finished}},
      {"not yet at the end", [](LocalRewardedVideoSdk&) {}, 1.5f, {}},
      {"skipped", [](LocalRewardedVideoSdk& s) { s.skip(); }, 0.1f, {AdResult::Skipped}},
      {"failed", [](LocalRewardedVideoSdk& s) { s.fail(); }, 0.1f, {AdResult::Failed}},
      {"second request while playing",
       [](LocalRewardedVideoSdk& s) { s.skip(); },
       0.1f,
       {AdResult::Failed, AdResult::Skipped},
       true},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    LocalRewardedVideoSdk sdk(settings);
    std::vector<int> results;
    ASSERT_TRUE(sdk.isReady("video"));
    EXPECT_FALSE(sdk.isReady("rewardedVideo"));
    sdk.show("video", {[&](int r) { results.push_back(r); }});
    EXPECT_FALSE(sdk.isReady("video")) << "one video at a time";
    if (c.twice) {
      sdk.show("video", {[&](int r) { results.push_back(r); }});
    }
    EXPECT_TRUE(results.empty()) << c.name << ": never inside show()";
    c.act(sdk);
    // Steps of 0.25 s: a watch of 2.5 makes ten steps and passes the 2 s video, 1.5 makes six and
    // stops short, and 0.1 still makes one, enough to deliver a result.
    for (float t = 0; t < c.watch; t += 0.25f) sdk.update(0.25f);
    EXPECT_EQ(results, c.expected) << c.name;
    // Five more seconds would expose a repeated callback. The case that expects nothing is left
    // out below, because its video reaches its end in this time.
    for (int i = 0; i < 20; ++i) sdk.update(0.25f);
    if (!c.expected.empty()) {
      EXPECT_EQ(results, c.expected) << c.name << ": once only";
    }
  }
}

TEST(LocalFallbackInterstitialSdk, CachesShowsOnceAndShowsNothingUncached) {
  AdSettings::FallbackInterstitial settings;
  settings.cacheSeconds = 0.5f;
  for (bool fill : {true, false}) {
    LogCapture capture;
    settings.fill = fill;
    LocalFallbackInterstitialSdk sdk(settings);
    sdk.showInterstitial("Home Screen");
    EXPECT_FALSE(sdk.onScreen()) << "nothing cached, nothing shown";
    sdk.cacheInterstitial("Home Screen");
    EXPECT_FALSE(sdk.hasInterstitial("Home Screen"));
    sdk.update(0.6f);
    EXPECT_EQ(sdk.hasInterstitial("Home Screen"), fill);
    // The cache is kept by location name.
    EXPECT_FALSE(sdk.hasInterstitial("Level End"));
    sdk.showInterstitial("Home Screen");
    EXPECT_EQ(sdk.onScreen(), fill);
    EXPECT_FALSE(sdk.hasInterstitial("Home Screen"))
        << "used up; caching again is the service's call";
    // Without fill nothing is on screen here, so close() must also cope with having nothing to
    // close.
    sdk.close();
    EXPECT_FALSE(sdk.onScreen());
    EXPECT_EQ(sdk.shownCount(), fill ? 1 : 0);
  }
}

}  // namespace
}  // namespace ah
