/*
 * Drives the game's advert code against local ad services that count what is asked of them, and
 * checks those counts, the drawn advert items, the log and the saved gold. The Music tests follow
 * one banner and one interstitial from the first frame through scene reloads. The rewarded tests
 * send a request for a menu, which either starts a video or takes that menu's fallback path, and
 * then pass the video's result code to the follow-up handler. Most of them share AdWorld, which
 * must have its fallback spy in place before the scene loads. Loads and videos take simulated
 * time, so frames have to run before their effects can be checked.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdHolder.h"
#include "game/ads/BannerToppp.h"
#include "game/ads/Music.h"
#include "game/ads/RewardedAds.h"
#include "game/ads/googleadsinit.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalBannerInterstitialSdk.h"
#include "kits/adsdk/LocalFallbackInterstitialSdk.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"
#include "tests/game/StubContent.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::StubContent;
using test::TestWorld;

// Counts what the game asks of the fallback service, so "without asking" can be checked.
class SpyFallback final : public FallbackInterstitialSdk {
 public:
  // Set by a test to say an interstitial is waiting. A show uses it up, so a second show needs it
  // set again.
  bool cached = false;
  // shows goes up on each show call, even with nothing cached, while shown goes up only when
  // cached was true. That lets a test see a blind show call that would put nothing on screen.
  int caches = 0, hasChecks = 0, shows = 0, shown = 0;
  void cacheInterstitial(std::string_view) override { ++caches; }
  bool hasInterstitial(std::string_view) override {
    ++hasChecks;
    return cached;
  }
  void showInterstitial(std::string_view) override {
    ++shows;
    if (cached) ++shown;
    cached = false;
  }
};

// Looks at root objects only, so a copy nested under another object is not counted. Adding the
// comparison adds 1 for a match and 0 otherwise.
int count(World& w, std::string_view name) {
  int n = 0;
  for (Transform* t : w.roots()) n += t->gameObject().name() == name;
  return n;
}

// A world that has loaded a small "home" scene and run one frame, with the spy as its fallback
// service. The order of the members matters: they are built from top to bottom, so the world
// exists before the references to its services are taken, and the preferences are scoped before
// anything can write to them.
struct AdWorld {
  ScopedPrefs store;
  TestWorld w;
  StubContent content;
  AdServices& ads;
  LocalBannerInterstitialSdk& banners;
  LocalRewardedVideoSdk& video;
  // Not owned here: the ad services hold the spy, so this pointer is good only while they keep it.
  SpyFallback* fallback = nullptr;

  // Without music the scene has no Music object, which leaves the request paths that end in its
  // interstitial with nothing to show.
  explicit AdWorld(bool withMusic = true)
      : ads(AdServices::of(w.world())),
        banners(*ads.localBannerInterstitial()),
        video(*ads.localRewardedVideo()) {
    // The raw pointer has to be taken before the move, which leaves spy empty.
    auto spy = std::make_unique<SpyFallback>();
    fallback = spy.get();
    // Installed before the load because Music sends its cache request in the first frame. Any
    // later and the spy would miss it, and its caches count would stay at 0.
    ads.setFallbackInterstitial(std::move(spy));
    content.writeScene("home", withMusic ? R"({"objects": [{"prefab": "music"}, {"name": "menu"}]})"
                                         : R"({"objects": [{"name": "menu"}]})");
    EXPECT_TRUE(w->loadSceneNow("home")) << w.lastError();
    // This frame starts the adverts but is too short for them to load. A test that needs a loaded
    // banner or interstitial calls settle() first.
    w.frame();
  }
  Music* music() { return Music::instance(); }
  // Long enough for any stand-in load to finish.
  void settle() { w.runFor(ads.settings().bannerInterstitial.loadSeconds + 0.1); }
};

// Both keys are set to 1 before the load so that a change to 0 can be seen. They are checked once
// after the load and again after one frame, which pins the clearing to the first frame and not to
// the load.
TEST(Music, FirstFrameStartsTheAdvertsAndClearsTheOncePerRunKeys) {
  ScopedPrefs store;
  prefs().setInt("textinit", 1);
  prefs().setInt("textinitbigbrother", 1);
  TestWorld w;
  StubContent content;
  content.writeScene("home", R"({"objects": [{"prefab": "music"}]})");
  ASSERT_TRUE(w->loadSceneNow("home")) << w.lastError();
  EXPECT_EQ(prefs().getInt("textinit"), 1) << "not before the first frame";
  w.frame();
  EXPECT_EQ(prefs().getInt("textinit"), 0);
  EXPECT_EQ(prefs().getInt("textinitbigbrother"), 0);

  AdServices& ads = AdServices::of(w.world());
  auto& banners = *ads.localBannerInterstitial();
  EXPECT_EQ(banners.initializeCount(), 1);
  EXPECT_EQ(banners.applicationId(), ads.settings().bannerInterstitial.applicationId);
  EXPECT_EQ(banners.bannersCreated(), 1);
  EXPECT_EQ(banners.interstitialsCreated(), 1);
  EXPECT_EQ(banners.bannersVisible(), 0) << "shown, but only visible once loaded";
  Music* m = Music::instance();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->inter->isLoaded());
  // The extra 0.1 seconds carries the clock past the end of the load, so the checks don't sit
  // right on its boundary.
  w.runFor(ads.settings().bannerInterstitial.loadSeconds + 0.1);
  EXPECT_EQ(banners.bannersVisible(), 1);
  EXPECT_TRUE(m->inter->isLoaded());
  // The strip a player sees: 320 x 50, centred at the top.
  const auto& drawn = w->system<UiSystem>().guiDrawList();
  // The banner reaches the screen as a GUI draw item, so it is found by its text among the items
  // of the last frame.
  auto strip = std::find_if(drawn.begin(), drawn.end(),
                            [](const GuiDrawItem& d) { return d.text == "Advert"; });
  ASSERT_NE(strip, drawn.end());
  EXPECT_FLOAT_EQ(strip->rect.y, 0);
  EXPECT_FLOAT_EQ(strip->rect.width, 320);
  EXPECT_FLOAT_EQ(strip->rect.height, 50);
  EXPECT_EQ(ads.localFallbackInterstitial()->cacheRequests(), 1);

  // Hiding and showing act on the banner that already exists. A frame runs after each before the
  // visible count is read.
  m->bannerhide();
  w.frame();
  EXPECT_EQ(banners.bannersVisible(), 0);
  m->bannershow();
  w.frame();
  EXPECT_EQ(banners.bannersVisible(), 1);
}

// The scene holds a music prefab, so each reload brings another copy. The first object must remain
// the only one, with the same banner and interstitial, so the pointers are compared and not just
// the counts.
TEST(Music, OneSurvivesTwoReloadsOfItsSceneWithItsBannerAndInterstitial) {
  AdWorld a;
  a.settle();
  GameObject* first = a.w->find("music");
  Music* m = a.music();
  ASSERT_NE(m, nullptr);
  BannerView* banner = m->bannerdown.get();
  InterstitialAd* inter = m->inter.get();
  // Set back to 1 after the first frame has cleared it. If a reloaded copy ran the start-up again,
  // the key would be 0 at the end.
  prefs().setInt("textinit", 1);  // as the first level start would

  for (int load = 0; load < 2; ++load) {
    a.w->loadScene("home");
    // The load is asked for, not done at once, so frames are run to let it happen and the extra
    // copy go.
    a.w.frames(3);
    EXPECT_EQ(count(a.w.world(), "music"), 1) << "load " << load;
    EXPECT_EQ(a.w->find("music"), first);
    EXPECT_EQ(a.music(), m);
    EXPECT_EQ(m->bannerdown.get(), banner);
    EXPECT_EQ(m->inter.get(), inter);
    EXPECT_TRUE(inter->isLoaded());
    EXPECT_NE(a.w->find("menu"), nullptr);
  }
  EXPECT_EQ(prefs().getInt("textinit"), 1) << "cleared once per run only";
  EXPECT_EQ(a.banners.initializeCount(), 1);
  EXPECT_EQ(a.banners.bannersCreated(), 1);
  EXPECT_EQ(a.banners.interstitialsCreated(), 1);
  EXPECT_EQ(a.fallback->caches, 1);
  // The copies never played their music.
  const auto& journal = a.w->system<AudioSystem>().journal();
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](const auto& e) { return e.event == AudioEvent::Play; }),
            1);
}

// Three stages: a show while loading does nothing, a show once loaded uses up the advert and asks
// for a replacement, and a show straight after finds that replacement still loading. The created
// count therefore goes from 1 to 2 and stays there through the second call.
TEST(Music, ShowInterstitialTwiceShowsAtMostOne) {
  AdWorld a;
  Music* m = a.music();
  m->ShowInterstitial();
  EXPECT_EQ(a.banners.interstitialsShown(), 0) << "still loading: nothing, and no new request";
  EXPECT_EQ(a.banners.interstitialsCreated(), 1);
  a.settle();
  m->ShowInterstitial();
  m->ShowInterstitial();
  EXPECT_EQ(a.banners.interstitialsShown(), 1);
  EXPECT_EQ(a.banners.interstitialsCreated(), 2) << "one replacement, asked for by the first call";
  EXPECT_TRUE(a.banners.interstitialOnScreen());
  // Draws a frame with the interstitial up, so that its Close button is in the draw list searched
  // below.
  a.w.frame();
  // The player closes it with its button.
  UiSystem& ui = a.w->system<UiSystem>();
  const auto& drawn = ui.guiDrawList();
  auto close = std::find_if(drawn.begin(), drawn.end(),
                            [](const GuiDrawItem& d) { return d.text == "Close"; });
  ASSERT_NE(close, drawn.end());
  // A point 5 units inside the button's corner. It is worked out as a value before more frames
  // run, as they may rebuild the list that close points into.
  const Vec2 at{close->rect.x + 5, close->rect.y + 5};
  ui.pointer(UiPointerEvent::down(at, 0));
  ui.pointer(UiPointerEvent::up(at, 0));
  a.w.frames(2);
  EXPECT_FALSE(a.banners.interstitialOnScreen());
  // Gives the replacement time to load, so the next show brings the total to 2.
  a.settle();
  m->ShowInterstitial();
  EXPECT_EQ(a.banners.interstitialsShown(), 2);
}

// Runs the same steps with an empty and a filled unit name. In both cases the reload must leave
// one object and one created banner; only the filled unit makes that banner visible.
TEST(BannerToppp, SurvivesLoadsAndAnEmptyUnitShowsNothing) {
  for (const char* unit : {"", "top-unit"}) {
    ScopedPrefs store;
    TestWorld w;
    StubContent content;
    content.writeScene(
        "top", R"({"objects": [{"name": "top", "components": [{"type": "BannerToppp"}]}]})");
    AdServices& ads = AdServices::of(w.world());
    AdSettings s = ads.settings();
    EXPECT_TRUE(s.bannerInterstitial.topBannerUnit.empty()) << "empty by default";
    s.bannerInterstitial.topBannerUnit = unit;
    // Configured before the scene loads, so the banner is created with the unit under test.
    ads.configure(s);
    ASSERT_TRUE(w->loadSceneNow("top")) << w.lastError();
    w.frames(2);
    w->loadScene("top");
    w.frames(2);
    w.runFor(2);
    EXPECT_EQ(count(w.world(), "top"), 1) << unit;
    auto& banners = *ads.localBannerInterstitial();
    EXPECT_EQ(banners.bannersCreated(), 1) << unit;
    EXPECT_EQ(banners.bannersVisible(), *unit ? 1 : 0) << unit;
  }
}

TEST(AdHolderAndInit, LoadAnInterstitialNobodyShowsQuitAndInitialise) {
  ScopedPrefs store;
  TestWorld w;
  GameObject& o = w.make("holder");
  auto& holder = o.addComponent<AdHolder>();
  o.addComponent<googleadsinit>();
  w.frame();
  auto& banners = *AdServices::of(w.world()).localBannerInterstitial();
  EXPECT_EQ(banners.initializeCount(), 1);
  holder.RequestInterstitial();
  w.runFor(2);
  ASSERT_TRUE(holder.inter);
  EXPECT_TRUE(holder.inter->isLoaded());
  EXPECT_EQ(banners.interstitialsShown(), 0);
  // The quit request is held statically, outside the world. It is cleared first so that an earlier
  // request can't pass the check, and again at the end so that this one doesn't reach a later
  // test.
  SystemServices::clearQuitRequest();
  holder.Exit();
  EXPECT_TRUE(SystemServices::quitRequested());
  SystemServices::clearQuitRequest();
}

// --- the rewarded-advert scheme ---

struct Outcome {
  int videos = 0;          // rewarded videos started
  int fallbackShows = 0;   // show calls on the fallback service
  int fallbackChecks = 0;  // has-checks on it
  int interstitials = 0;   // banner-service interstitials shown
};

// Videos and interstitials are given as the change since the request. The spy's counts are used
// whole because each AdWorld has a new spy, and starting the adverts only asks it to cache. The
// values must keep the field order of Outcome, as they are filled in by position.
Outcome outcomeOf(AdWorld& a, int videosBefore, int interBefore) {
  return {a.video.showCount() - videosBefore, a.fallback->shows, a.fallback->hasChecks,
          a.banners.interstitialsShown() - interBefore};
}

// Checks which service each menu turns to. With the video not ready and a fallback cached, the
// level panel makes one check and one show, giving {0, 1, 1, 0}. The template menu shows without
// checking, giving {0, 1, 0, 0} whether or not anything is cached. The gold request has no
// fallback and leaves all four at 0.
TEST(RewardedAds, RequestWhenReadyAndEachNotReadyPath) {
  using R = RewardedRequester;
  struct Case {
    const char* name;
    R requester;
    bool ready;
    bool cached;
    bool music;
    Outcome expected;
    // Left false in each row but one: the pause menu logs an error when there is no music object,
    // while the level panel stays quiet in the same state.
    bool error = false;
  };
  const Case cases[] = {
      {"level panel ready", R::LevelPanel, true, true, true, {1, 0, 0, 0}},
      {"level panel, fallback cached", R::LevelPanel, false, true, true, {0, 1, 1, 0}},
      {"level panel, music interstitial", R::LevelPanel, false, false, true, {0, 0, 1, 1}},
      {"level panel, nothing at all", R::LevelPanel, false, false, false, {0, 0, 1, 0}},
      {"pause ready", R::PauseMenu, true, false, true, {1, 0, 0, 0}},
      {"pause, fallback cached", R::PauseMenu, false, true, true, {0, 1, 1, 0}},
      {"pause, music interstitial", R::PauseMenu, false, false, true, {0, 0, 1, 1}},
      {"pause, no music object", R::PauseMenu, false, false, false, {0, 0, 1, 0}, true},
      {"template ready", R::TemplateMenu, true, true, true, {1, 0, 0, 0}},
      {"template, shows without asking", R::TemplateMenu, false, false, true, {0, 1, 0, 0}},
      {"template, cached", R::TemplateMenu, false, true, true, {0, 1, 0, 0}},
      {"gold ready", R::TemplateMenuGold, true, true, true, {1, 0, 0, 0}},
      {"gold not ready: nothing", R::TemplateMenuGold, false, true, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    AdWorld a(c.music);
    a.settle();
    // Set after settle(), so the readiness the case asks for is the one in force when the request
    // is made.
    a.video.setReady(RewardedAds::placement(c.requester), c.ready);
    a.fallback->cached = c.cached;
    const int videos = a.video.showCount(), inter = a.banners.interstitialsShown();
    int results = 0;
    RewardedAds::request(a.w.world(), c.requester, [&](int) { ++results; });
    const Outcome o = outcomeOf(a, videos, inter);
    EXPECT_EQ(o.videos, c.expected.videos) << c.name;
    EXPECT_EQ(o.fallbackShows, c.expected.fallbackShows) << c.name;
    EXPECT_EQ(o.fallbackChecks, c.expected.fallbackChecks) << c.name;
    EXPECT_EQ(o.interstitials, c.expected.interstitials) << c.name;
    if (c.ready) {
      EXPECT_EQ(a.video.lastPlacement(), RewardedAds::placement(c.requester)) << c.name;
    }
    bool errored = false;
    // Any error in the log counts, not just one from the request. The rows after the failing pause
    // case expect none, so the log must not carry over between worlds.
    for (const auto& e : Log::entries()) errored |= e.level == LogLevel::Error;
    EXPECT_EQ(errored, c.error) << c.name;
    // Runs past the end of the video, so that a handler called twice, or called with no video
    // shown, would be noticed.
    a.w.runFor(a.ads.settings().rewardedVideo.videoSeconds + 0.5);
    EXPECT_EQ(results, c.ready ? 1 : 0)
        << c.name << ": the handler hears once, only of a shown video";
  }
}

// Feeds each result code through the real request and handler. Code 0 logs a failure, 1 a skip and
// 2 a finish, and other codes such as 3, -1 and 7 log none of the three and do nothing. Only the
// gold request pays: with 250 saved, result 2 leaves 1250.
TEST(RewardedAds, EveryResultLogsAndTakesItsFollowUp) {
  using R = RewardedRequester;
  const char* kFailed = "The ad failed to be shown.";
  const char* kSkipped = "The ad was skipped before reaching the end.";
  const char* kFinished = "The ad was successfully shown.";
  struct Case {
    R requester;
    int result;
    int fallbackShows;
    int interstitials;
    int goldAdded;
  };
  const Case cases[] = {
      {R::LevelPanel, 0, 1, 0, 0},       {R::LevelPanel, 1, 1, 0, 0},
      {R::LevelPanel, 2, 0, 1, 0},       {R::LevelPanel, 3, 0, 0, 0},
      {R::PauseMenu, 0, 1, 0, 0},        {R::PauseMenu, 1, 1, 0, 0},
      {R::PauseMenu, 2, 0, 0, 0},        {R::PauseMenu, -1, 0, 0, 0},
      {R::TemplateMenu, 0, 1, 0, 0},     {R::TemplateMenu, 1, 1, 0, 0},
      {R::TemplateMenu, 2, 0, 0, 0},     {R::TemplateMenuGold, 0, 0, 0, 0},
      {R::TemplateMenuGold, 1, 0, 0, 0}, {R::TemplateMenuGold, 2, 0, 0, 1000},
      {R::TemplateMenuGold, 7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    AdWorld a;
    a.settle();
    prefs().setInt("Gold", 250);
    a.video.setReady(RewardedAds::placement(c.requester), true);
    // Fixes the code the next video reports, so one frame is enough and no video has to play
    // through.
    a.video.setNextResult(c.result);
    World& world = a.w.world();
    const int inter = a.banners.interstitialsShown();
    // Drops what the set-up logged, so the messages checked below come from this request.
    Log::clear();
    RewardedAds::request(world, c.requester, [&world, r = c.requester](int result) {
      RewardedAds::handleResult(world, r, result);
    });
    a.w.frame();
    const std::string label =
        std::to_string(static_cast<int>(c.requester)) + "/" + std::to_string(c.result);
    EXPECT_EQ(Log::contains(kFailed, LogLevel::Error), c.result == 0) << label;
    EXPECT_EQ(Log::contains(kSkipped, LogLevel::Info), c.result == 1) << label;
    EXPECT_EQ(Log::contains(kFinished, LogLevel::Info), c.result == 2) << label;
    EXPECT_EQ(a.fallback->shows, c.fallbackShows) << label;
    EXPECT_EQ(a.banners.interstitialsShown() - inter, c.interstitials) << label;
    EXPECT_EQ(prefs().getInt("Gold"), 250 + c.goldAdded) << label;
  }
}

// Takes the result from how the video is played, not from a preset code: one run presses Skip
// after a second, the other lets it finish. No gold is saved beforehand, so the totals are 0 and
// 1000.
TEST(RewardedAds, GoldComesOnlyForAVideoWatchedToTheEnd) {
  for (bool skip : {false, true}) {
    AdWorld a;
    World& world = a.w.world();
    a.w->time().timeScale = 0;  // a menu may be paused; the video still plays and reports
    RewardedAds::request(world, RewardedRequester::TemplateMenuGold, [&world](int result) {
      RewardedAds::handleResult(world, RewardedRequester::TemplateMenuGold, result);
    });
    ASSERT_TRUE(a.video.playing());
    a.w.runFor(1);
    if (skip) {
      UiSystem& ui = a.w->system<UiSystem>();
      const auto& drawn = ui.guiDrawList();
      auto button = std::find_if(drawn.begin(), drawn.end(),
                                 [](const GuiDrawItem& d) { return d.text == "Skip"; });
      ASSERT_NE(button, drawn.end());
      const Vec2 at{button->rect.x + 5, button->rect.y + 5};
      ui.pointer(UiPointerEvent::down(at, 0));
      ui.pointer(UiPointerEvent::up(at, 0));
      a.w.frames(2);
    } else {
      // One second has already run, so this goes a second past the full length.
      a.w.runFor(a.ads.settings().rewardedVideo.videoSeconds);
    }
    EXPECT_FALSE(a.video.playing());
    EXPECT_EQ(prefs().getInt("Gold"), skip ? 0 : 1000) << (skip ? "skipped" : "watched");
  }
}

}  // namespace
}  // namespace ah
