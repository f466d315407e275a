/*
 * Drives the wave manager through a level and checks what it writes: preference keys, the
 * objective line, the police stages with their stars, and the end of the level. The tests set kill
 * counts or preference keys directly, run a frame so that the manager reacts, then read the scene
 * objects and displays it controls. Frame order matters, because the manager clears several keys
 * when it starts; keys it would clear have to be set after the first frame.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/OverlayText.h"
#include "game/flow/GameWaveManager.h"
#include "tests/game/player/PlayerRig.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// A level with the wave manager, its police stages, the stars and the win panel.
struct Level {
  // Must outlive the world below it, and does, since members are destroyed in reverse order of
  // declaration.
  ScopedPrefs scoped;
  test::TestWorld w;
  GameWaveManager* waves = nullptr;
  explicit Level(const nlohmann::json& manager = nlohmann::json::object()) {
    nlohmann::json comp = {{"type", "GameWaveManager"}, {"win", "Win"}, {"swat", "Swat"},
                           {"swatshield", "Shield"}, {"robots", "Robots"}, {"stars", "Stars"},
                           {"warmupTime", 1.0}};
    // Merges the caller's fields over the defaults: a key present in both takes the caller's
    // value, and a new key is added.
    comp.update(manager);
    // In nlohmann's brace lists, a list made up entirely of pairs that start with a string becomes
    // an object, and other lists become arrays. The nesting depth therefore decides the shape of
    // the scene, so count braces when adding an object.
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Win"}, {"active", false}},
          {{"name", "Swat"}, {"active", false}},
          {{"name", "Shield"}, {"active", false}},
          {{"name", "Robots"}, {"active", false}},
          {{"name", "Stars"}, {"active", false}, {"components", {{{"type", "Image"}, {"fillAmount", 0.5}}}}},
          {{"name", "Waves"}, {"components", {comp}}}}}};
    if (!w.loadSceneText(scene.dump())) ADD_FAILURE() << w.lastError();
    waves = w->find("Waves")->getComponent<GameWaveManager>();
  }
  // Reads the object's own flag. The objects start inactive, so the lookup has to find inactive
  // ones too.
  bool active(const char* name) { return w->find(name)->activeSelf(); }
  float stars() { return w->find("Stars")->getComponent<Image>()->fillAmount(); }
};

TEST(GameWaveManager, StartsALevelWithItsKeysClearedAndTheTargetFromTheLevel) {
  ScopedPrefs scoped;
  // Set to 1 beforehand, so that a 0 read after the first frame proves the manager wrote it.
  for (const char* key : {"Kid", "Page", "Slender", "EndLevel", "GoldLevel"}) prefs().setInt(key, 1);
  prefs().setInt("Level", 3);
  test::TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Waves", "components": [{"type": "GameWaveManager"}]}]})"))
      << w.lastError();
  w.frame();
  auto* waves = w->find("Waves")->getComponent<GameWaveManager>();
  // Five kills per level: level 3 gives 15, and the objective cases below expect 10 for level 2
  // and 0 for level 0.
  EXPECT_EQ(waves->killzombies, 15);
  for (const char* key : {"Kid", "Page", "Slender", "EndLevel", "GoldLevel"}) EXPECT_EQ(prefs().getInt(key), 0) << key;
  ASSERT_NE(waves->objectiveDisplay(), nullptr);
  EXPECT_EQ(waves->objectiveDisplay()->target, 15);
  ASSERT_NE(waves->waveSource.get(), nullptr);
  EXPECT_FLOAT_EQ(waves->waveSource->spatialBlend, 0.0f);
}

// The target in the line comes from the level, so level 2 with 4 kills reads 4/10. Map index 3 or
// free mode empties the line even when there are kills to show, as in the last case.
TEST(GameWaveManager, TheObjectiveLineShowsTheLevelAndKillsUnlessFreeOrOnTheFourthMap) {
  struct Case {
    int level, map, freemode, killed;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "Level 0 - Killed Mafia: 0/0"},
      {2, 1, 0, 4, "Level 2 - Killed Mafia: 4/10"},
      {0, 3, 0, 0, ""},
      {5, 0, 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " map " << c.map << " free " << c.freemode);
    ScopedPrefs scoped;
    prefs().setInt("Level", c.level);
    prefs().setInt("Map", c.map);
    prefs().setInt("FREEMODE", c.freemode);
    test::TestWorld w;
    ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Waves", "components": [{"type": "GameWaveManager"}]}]})"));
    auto* waves = w->find("Waves")->getComponent<GameWaveManager>();
    w.frame();
    waves->killedCount = c.killed;
    // The count has to travel from the manager through the display to both text components before
    // it is read.
    w.frames(2);
    WaveObjectiveDisplay* d = waves->objectiveDisplay();
    EXPECT_EQ(d->text(), c.line);
    EXPECT_EQ(d->mainText()->text, c.line);
    EXPECT_EQ(d->secondText()->text, c.line);
  }
}

// Each count is compared on its own, never as a sum: 5 and 5 start nothing, while 6 of either
// brings the first stage. Each further stage adds a fifth to the stars. 100 kills with 50 police
// stay at 0.8, because the last stage needs more than 50 police.
TEST(GameWaveManager, PoliceStagesFollowTheKillsAndTheHighestSetsTheStars) {
  struct Case {
    int killed, cops;
    bool swat, shield, robots;
    float fill;
  };
  const Case cases[] = {
      {0, 0, false, false, false, 0.0f},  {5, 5, false, false, false, 0.0f},
      {0, 6, true, false, false, 0.2f},   {6, 0, true, false, false, 0.2f},
      {11, 0, true, false, false, 0.4f},  {0, 21, true, true, false, 0.6f},
      {36, 0, true, true, false, 0.8f},   {100, 50, true, true, false, 0.8f},
      {0, 51, true, true, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.killed << " killed, " << c.cops << " police");
    Level l;
    l.w.frame();
    // The scene gives the stars a fill of 0.5, so reading 0 here shows that the manager reset it.
    EXPECT_FLOAT_EQ(l.stars(), 0.0f);
    l.waves->killedCount = c.killed;
    l.waves->killedcops = c.cops;
    l.w.frame();
    EXPECT_EQ(l.active("Swat"), c.swat);
    EXPECT_EQ(l.active("Stars"), c.swat);
    EXPECT_EQ(l.active("Shield"), c.shield);
    EXPECT_EQ(l.active("Robots"), c.robots);
    EXPECT_FLOAT_EQ(l.stars(), c.fill);
  }
}

// 51 police reach the last stage in one frame; dropping both counts to 0 must then leave the
// robots active and the stars full.
TEST(GameWaveManager, StagesNeverGoBackDuringALevel) {
  Level l;
  l.w.frame();
  l.waves->killedcops = 51;
  l.w.frame();
  l.waves->killedcops = 0;
  l.waves->killedCount = 0;
  l.w.frames(3);
  EXPECT_TRUE(l.active("Robots"));
  EXPECT_FLOAT_EQ(l.stars(), 1.0f);
}

TEST(GameWaveManager, OncePageOrKidIsSetTheDisplayIsRewrittenEveryFrame) {
  struct Case {
    int page, kid;
    bool rewritten;
  };
  for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "Page " << c.page << " Kid " << c.kid);
    Level l;
    l.w.frame();
    // Written after the first frame, because the manager's start clears both keys.
    prefs().setInt("Page", c.page);
    prefs().setInt("Kid", c.kid);
    WaveObjectiveDisplay* d = l.waves->objectiveDisplay();
    d->target = 99;  // someone else's write, kept unless the rule rewrites
    l.w.frame();
    // No level is stored, so a rewrite puts the target at 0; a target still at 99 means that the
    // manager left the display alone.
    EXPECT_EQ(d->target == 0, c.rewritten);
    EXPECT_EQ(d->page, c.page);
    EXPECT_EQ(d->kid, c.kid);
    d->target = 99;
    l.w.frame();
    EXPECT_EQ(d->target == 0, c.rewritten) << "and the next frame again";
  }
}

TEST(GameWaveManager, TheFinalWaveClosesTheLevel) {
  struct Case {
    int level, unlocked, unlockedAfter;
  };
  // The unlock count rises by one at most, and only if it is not already past the level played: 1
  // becomes 2 rather than 3, 2 becomes 3, and 3 stays.
  for (const Case& c : {Case{2, 1, 2}, Case{2, 3, 3}, Case{2, 2, 3}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " unlocked " << c.unlocked);
    Level l;
    prefs().setInt("Level", c.level);
    prefs().setInt("LevelUnlock", c.unlocked);
    // 800 samples at 8000 Hz last 0.1 seconds. The clip's name is what the journal is searched for
    // below.
    l.waves->waveEndSound = AudioClip::fromSamples("waveEnd", std::vector<int16_t>(800, 0), 1, 8000);
    l.w.frame();
    l.waves->FinalWave();
    EXPECT_EQ(prefs().getInt("EndLevel"), 1);
    EXPECT_EQ(prefs().getInt("LevelUnlock"), c.unlockedAfter);
    EXPECT_TRUE(l.waves->warmupDisplay()->finished);
    EXPECT_FALSE(l.waves->warmupDisplay()->visible) << "the line blinks";
    l.w.runFor(0.15);
    EXPECT_TRUE(l.waves->warmupDisplay()->visible);
    // The win panel comes with a delay: still hidden after 0.15 seconds, shown by 1.65.
    EXPECT_FALSE(l.active("Win"));
    l.w.runFor(1.5);
    EXPECT_TRUE(l.active("Win"));
    // Started again, the sound and bullet time do not repeat.
    l.waves->FinalWave();
    l.w.runFor(2.0);
    int sounds = 0;
    // Each match adds 1 to the sum. Filtering on the one-shot event keeps other journal entries
    // for the same clip out of the count.
    for (const auto& e : l.w->system<AudioSystem>().journal()) sounds += e.clip == "waveEnd" && e.event == AudioEvent::OneShot;
    EXPECT_EQ(sounds, 1);
  }
}

TEST(GameWaveManager, TheFinalWaveStartsTheGamesPlayersBulletTime) {
  test::PlayerRig rig(test::playerRigScene(R"({"name": "Waves", "components": [{"type": "GameWaveManager"}]})"));
  auto* waves = rig.w->find("Waves")->getComponent<GameWaveManager>();
  waves->waveEndSound = AudioClip::fromSamples("waveEnd", std::vector<int16_t>(800, 0), 1, 8000);
  EXPECT_FALSE(rig.player().bulletTimeActive);
  waves->FinalWave();
  rig.w.frame();
  EXPECT_TRUE(rig.player().bulletTimeActive);
  rig.w.runFor(4.0);  // slowed: one second of game time takes longer
  EXPECT_FALSE(rig.player().bulletTimeActive) << "for its one second";
}

}  // namespace
}  // namespace ah
