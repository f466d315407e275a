/*
 * Plays the end-of-level panel, the kill popups and the minigun offer in small scenes built from
 * JSON text, and checks what they leave in preferences, texts, active flags and the time scale.
 * The object under test is loaded inactive, because activation is what sets it going: preferences,
 * counters and advert results have to be in place before setActive(true). Panel and popupRig leave
 * that activation to the test, while Offer does it at the end of its own constructor. The level
 * and time sums of Final are static and are checked without a scene.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "game/economy/DinosaurCount.h"
#include "game/economy/Score.h"
#include "game/economy/Scoreheadshot.h"
#include "game/economy/buyminigun.h"
#include "game/flow/Final.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalFallbackInterstitialSdk.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"
#include "kits/fps/WaveManager.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/game/player/PlayerRig.h"

namespace ah::test {
namespace {

// The level goes up by one but steps over 10, 20 and 30: 9 leads to 11, 19 to 21 and 29 to 31.
// Arriving at 11 or 21 also moves the map on, 0 to 1 and 1 to 2. From 29 upwards, or with nonStop
// set, the map comes back as -1 and the caller has to draw one; otherwise it stays as it was, as
// with 5 on map 3.
TEST(Final, NextLevelSkipsTheScreenOnlyLevelsAndPicksTheMap) {
  const struct {
    int level, map;
    bool nonStop;
    int next, nextMap;  // -1: random
  } cases[] = {{1, 0, false, 2, 0},   {9, 0, false, 11, 1},  {10, 0, false, 11, 1},
               {19, 1, false, 21, 2}, {29, 2, false, 31, -1}, {40, 2, false, 41, -1},
               {5, 3, false, 6, 3},   {5, 0, true, 6, -1},    {55, 1, false, 56, -1}};
  for (const auto& c : cases) {
    const Final::Next n = Final::nextAfter(c.level, c.map, c.nonStop);
    EXPECT_EQ(n.level, c.next) << c.level;
    EXPECT_EQ(n.map, c.nextMap) << c.level;
  }
  // Seconds are cut off, not rounded, so 59.99 does not become 01:00. Minutes are not carried into
  // hours: 3725.4 s is 62 * 60 + 5 and shows as 62:05.
  EXPECT_EQ(Final::minutesSeconds(59.99f), "00:59");
  EXPECT_EQ(Final::minutesSeconds(600.0f), "10:00");
  EXPECT_EQ(Final::minutesSeconds(3725.4f), "62:05");
}

// The panel in a level with its three groups, the face and its counters.
struct Panel {
  // Declared first, so the scoped preferences are there before the world is built and, as members
  // are destroyed in reverse order, outlast it.
  ScopedPrefs store;
  // These are the three scenes that the panel's buttons open in the test further down.
  StubContent stubs{"mansion", "Loading", "loadingscreen"};
  TestWorld w{0.02f};
  Final* panel = nullptr;
  // Win is loaded inactive so that a test can fill in kills, gold and time first. G1 to G3 start
  // inactive and Face has its Image disabled, which gives the reveal and the flashing something to
  // change. The fields of Final are linked by object name or path, so renaming an object means
  // changing its link too.
  Panel() {
    // EXPECT, as gtest's fatal ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "PauseButton"}, {"name": "Waves", "components": [{"type": "WaveManager"}]},
      {"name": "Counter", "components": [{"type": "DinosaurCount"}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Kills", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"name": "Gold", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"name": "Time", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"name": "G1", "active": false}, {"name": "G2", "active": false},
        {"name": "G3", "active": false, "children": [{"name": "Face", "components": [{"type": "RectTransform"}, {"type": "Image", "enabled": false}]}]}]},
      {"name": "Win", "active": false, "components": [{"type": "Final", "pause": "PauseButton", "WaveManager": "Waves",
        "Kills": "Canvas/Kills", "Gold": "Canvas/Gold", "TimeText": "Canvas/Time", "Dinocounter": "Counter",
        "final1": "Canvas/G1", "final2": "Canvas/G2", "final3": "Canvas/G3"}]}]})", "parking"))
        << w.lastError();
    panel = w->find("Win")->getComponent<Final>();
    w.frame();
  }
  Text* text(const char* name) { return w->find(name)->getComponent<Text>(); }
};

// No frame runs between setActive and the first checks, so the panel has to hide the pause button
// and fill its three texts during activation itself.
TEST(Final, ShowsKillsScoreAndTimeThenRevealsAndFlashesTheFace) {
  Panel p;
  p.w->find("Waves")->getComponent<WaveManager>()->killedCount = 12;
  prefs().setInt("GoldLevel", 350);
  p.w->find("Counter")->getComponent<DinosaurCount>()->Timepositive = 59.99f;
  p.w->find("Win")->setActive(true);
  EXPECT_FALSE(p.w->find("PauseButton")->activeSelf());
  EXPECT_EQ(p.text("Kills")->text, "12");
  EXPECT_EQ(p.text("Gold")->text, "+ 350");
  EXPECT_EQ(p.text("Time")->text, "00:59");
  // The two runs bracket the reveal: the groups are still hidden after 5.0 s and shown after 5.2
  // s.
  p.w.runFor(5.0);
  EXPECT_FALSE(p.w->find("G1")->activeSelf()) << "revealed after about 5.1 s";
  p.w.runFor(0.2);
  EXPECT_TRUE(p.w->find("G1")->activeSelf());
  EXPECT_TRUE(p.w->find("G3")->activeSelf());
  Image* face = p.w->find("Face")->getComponent<Image>();
  // Far enough back that the first flash passes the one-second check whenever it comes.
  double lastShown = -10;
  int flashes = 0;
  bool was = false;
  while (Time::time() < 40) {
    p.w.frame();
    const bool on = face->enabled();
    // Counted on the change from disabled to enabled, so a face that stays on for several frames
    // is one flash, and the gap is measured from start to start.
    if (on && !was) {
      EXPECT_GE(Time::time() - lastShown, 1.0) << "never twice within a second";
      lastShown = Time::time();
      ++flashes;
    }
    was = on;
  }
  EXPECT_GE(flashes, 6);
}

// The starting values make an untouched preference visible. ExitMenu starts at 7, which no button
// writes, so 7 afterwards means it was left alone, while BackMenu sets it to 1. EndLevel and
// FREEMODE start at 1, so a 0 shows that the button cleared them.
TEST(Final, ButtonsLeaveTheWayEachSays) {
  const struct {
    const char* op;
    const char* scene;
    int exitMenu, endLevel, freeMode;
  } cases[] = {{"Retry", "mansion", 7, 0, 1}, {"BackMenu", "loadingscreen", 1, 0, 0}, {"NextLevel", "Loading", 7, 1, 0}};
  for (const auto& c : cases) {
    // A new panel for each button, since pressing one changes the scene and the preferences.
    Panel p;
    prefs().setInt("ExitMenu", 7);
    prefs().setInt("EndLevel", 1);
    prefs().setInt("FREEMODE", 1);
    prefs().setInt("Level", 4);
    prefs().setInt("Map", 0);
    // Stands for the paused game; leaving by any of the three buttons has to set the scale back to
    // 1. The methods are called by name while Win is still inactive.
    Time::setTimeScale(0);
    ASSERT_TRUE(invokeMethod(*p.panel, c.op));
    p.w.frame();
    EXPECT_EQ(p.w->activeScene().name, c.scene) << c.op;
    EXPECT_EQ(Time::timeScale(), 1.0f) << c.op;
    EXPECT_EQ(prefs().getInt("ExitMenu"), c.exitMenu) << c.op;
    EXPECT_EQ(prefs().getInt("EndLevel"), c.endLevel) << c.op;
    EXPECT_EQ(prefs().getInt("FREEMODE"), c.freeMode) << c.op;
    EXPECT_EQ(prefs().getInt("Level"), std::string(c.op) == "NextLevel" ? 5 : 4) << c.op << ": Retry keeps the level";
  }
}

// A popup over the player's rig: the AK47 (list place 5) holds 960 rounds.
std::string popupRig(const char* popup) {
  // Weapons and their paths are added in the same sequence, so the place in the list equals the
  // number in the name. The place matters because the "Weapon" preference picks the weapon by it.
  std::string weapons, order = "[";
  for (int i = 0; i < 8; ++i) {
    // Doubled braces are fmt's way to write a literal one. The leading placeholder is a comma for
    // all but the first weapon, as JSON allows none at the end.
    weapons += fmt::format(R"({}{{"name": "W{}", "components": [{{"type": "Weapon", "owned": true, "ammo": {}}}]}})", i ? "," : "", i, i == 5 ? 960 : 10);
    order += fmt::format(R"({}"FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/W{}")", i ? "," : "", i);
  }
  order += "]";
  return playerRigScene(fmt::format(R"({{"name": "Gold", "components": [{{"type": "OverlayText"}}, {{"type": "GoldText"}}]}},
      {{"name": "Popup", "active": false, "position": [0, 1, 6], "components": [{{"type": "Text3D"}}, {{"type": "{}", "score": 50}}]}})", popup),
                        R"("GoldText": "Gold")", weapons, order);
}

// The popup pays while it is being activated, with no frame in between. Its 50 goes to three
// places: the rounds of the weapon that "Weapon" names, GoldLevel (100 to 150) and Gold (700 to
// 750). The score line shows GoldLevel, not Gold.
TEST(KillPopups, PayRoundsScoreAndGoldCappedAt999) {
  const struct {
    const char* type;
    const char* text;
  } cases[] = {{"Score", "+50"}, {"Scoreheadshot", "HEADSHOT \n +50"}};
  for (const auto& c : cases) {
    PlayerRig rig(popupRig(c.type));
    prefs().setInt("Weapon", 5);
    prefs().setInt("GoldLevel", 100);
    prefs().setInt("Gold", 700);
    rig.w->find("Popup")->setActive(true);
    EXPECT_EQ(rig.w->find("Popup")->getComponent<Text3D>()->text, c.text);
    EXPECT_EQ(rig.inventory().weaponOrder[5]->ammo, 999) << "1010 is capped";
    // The weapon that was not selected gets nothing.
    EXPECT_EQ(rig.inventory().weaponOrder[0]->ammo, 10);
    EXPECT_EQ(prefs().getInt("GoldLevel"), 150);
    EXPECT_EQ(prefs().getInt("Gold"), 750);
    EXPECT_EQ(rig.w->find("Gold")->getComponent<OverlayText>()->text, "Score: 150") << c.type;
    // Facing the camera: read along its own forward, which points away from the camera.
    const Vec3 toPopup = rig.w->find("Popup")->transform().position() - rig.w->find("Main Camera")->transform().position();
    EXPECT_GT(glm::dot(rig.w->find("Popup")->transform().forward(), toPopup), 0.0f);
    // Each showing pays again; "Weapon" 0 pays the first weapon.
    prefs().setInt("Weapon", 0);
    // Switched off first, because the payment comes with the change to active. The first weapon
    // goes from 10 to 60 rounds, below the cap, and Gold from 750 to 800.
    rig.w->find("Popup")->setActive(false);
    rig.w->find("Popup")->setActive(true);
    EXPECT_EQ(rig.inventory().weaponOrder[0]->ammo, 60);
    EXPECT_EQ(prefs().getInt("Gold"), 800);
  }
}

// The minigun offer over the player's rig: the sniper at place 7, the minigun at 8.
struct Offer {
  PlayerRig rig;
  buyminigun* offer = nullptr;
  LocalRewardedVideoSdk* video = nullptr;
  LocalFallbackInterstitialSdk* fallback = nullptr;
  // ready says whether a video can be shown, result what it will answer, and cached whether a
  // fallback advert is at hand. The scene is built in a lambda called on the spot because rig
  // needs its text in the initializer list.
  Offer(bool ready, std::optional<int> result, bool cached = false)
      : rig(
            [] {
              std::string weapons, order = "[";
              for (int i = 0; i < 9; ++i) {
                // The names here and in the order list come from the same conditions and must stay
                // equal, or the paths find no weapon. The minigun alone starts unowned, so that
                // winning it shows.
                weapons += fmt::format(R"({}{{"name": "{}", "components": [{{"type": "Weapon", "owned": {}}}]}})", i ? "," : "",
                                       i == 7 ? "Sniper" : i == 8 ? "Minigun" : "W" + std::to_string(i), i == 8 ? "false" : "true");
                order += fmt::format(R"({}"FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/{}")", i ? "," : "",
                                     i == 7 ? "Sniper" : i == 8 ? "Minigun" : "W" + std::to_string(i));
              }
              order += "]";
              return playerRigScene(R"({"name": "Offer", "active": false, "components": [{"type": "buyminigun",
                  "minigunobj": "FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Minigun", "PlayerWeaponsComponent": "FpsCamera/Main Camera/Weapons"}]})",
                                    "", weapons, order);
            }()) {
    video = AdServices::of(rig.w.world()).localRewardedVideo();
    fallback = AdServices::of(rig.w.world()).localFallbackInterstitial();
    // The adverts are set up before the offer is activated, so it finds them ready when it opens.
    video->setReady(kPlacementRewardedVideo, ready);
    video->setNextResult(result);
    fallback->setCached(kHomeScreenLocation, cached);
    offer = rig.w->find("Offer")->getComponent<buyminigun>();
    rig.w->find("Offer")->setActive(true);
    rig.w.frame();
  }
  bool owned() { return rig.w->find("Minigun")->getComponent<Weapon>()->owned; }
  bool open() { return rig.w->find("Offer")->activeSelf(); }
};

// Result 2 gives the weapon; 1 and 0 close the offer without it; an unknown 7 changes nothing, so
// the offer stays open and the game paused. With no video ready and no fallback cached, the weapon
// is given anyway.
TEST(buyminigun, TheVideosResultDecidesTheWeapon) {
  const struct {
    bool ready;
    int result;
    bool weapon, open;
    const char* log;
  } cases[] = {{true, 2, true, false, "The ad was successfully shown."},
               {true, 1, false, false, "The ad was skipped before reaching the end."},
               {true, 0, false, false, "The ad failed to be shown."},
               {true, 7, false, true, ""},
               {false, 2, true, false, ""}};
  for (const auto& c : cases) {
    Offer o(c.ready, c.result);
    const std::string label = fmt::format("ready {}, result {}", c.ready, c.result);
    EXPECT_EQ(Time::timeScale(), 0.0f) << label << ": the offer pauses";
    // Cleared so that the search below sees just what buyyes and the frames after it logged.
    Log::clear();
    o.offer->buyyes();
    o.rig.w.runFor(0.3);
    EXPECT_EQ(o.owned(), c.weapon) << label;
    EXPECT_EQ(o.open(), c.open) << label;
    EXPECT_EQ(Time::timeScale(), c.open ? 0.0f : 1.0f) << label;
    // A case without a message starts at true and asks nothing of the log; the others need one
    // entry with exactly that text.
    bool logged = std::string(c.log).empty();
    for (const auto& e : Log::entries()) logged |= e.message == c.log;
    EXPECT_TRUE(logged) << label;
    if (c.weapon) {
      // The change of weapon is given time to finish before the weapon in hand is read.
      o.rig.w.runFor(2.0);
      EXPECT_EQ(o.rig.inventory().currentWeapon, 8) << label << ": the minigun in hand, not the sniper at 7";
    }
  }
}

// A video is ready and a fallback cached, so a show count of 0 means that buyno chose not to show
// the video, not that there was none.
TEST(buyminigun, NoNeverShowsAnAdvertAndReopeningDoesNotPauseAgain) {
  Offer o(true, 2, true);
  o.offer->buyno();
  o.rig.w.frame();
  EXPECT_FALSE(o.open());
  EXPECT_EQ(o.video->showCount(), 0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  o.rig.w->find("Offer")->setActive(true);
  o.rig.w.frames(2);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // Without a video, a cached fallback advert shows before the weapon comes.
  Offer none(false, std::nullopt, true);
  none.offer->buyyes();
  // Checked without running a frame: on this path buyyes gives the weapon before it returns.
  EXPECT_TRUE(none.owned());
  EXPECT_GE(none.fallback->shownCount(), 1);
}

}  // namespace
}  // namespace ah::test
