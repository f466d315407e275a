/*
 * Hits a player with chosen damage, attacker and kind of blow, then checks health, sounds, camera
 * and guard. A test builds a `Hit`, sets the player's state by hand, calls `ApplyDamage` and reads
 * the outcome. Health and the camera kick change inside the call itself, while sounds are counted
 * after at least one more frame. Cases mostly take a fresh rig, because the pain timer, health and
 * death carry over from one hit to the next.
 */
#include <cmath>
#include <string>

#include "kits/fps/CameraController.h"
#include "tests/game/player/PlayerRig.h"

namespace ah {
namespace {

using test::PlayerRig;
using test::playerRigScene;

// A shield in hand (blocks three quarters of a hit within 60 degrees of straight ahead), and an
// attacker 3 m in front of the player and another 3 m behind.
std::string shieldRig(bool onlyMelee = false, bool hitCancelsBlock = false) {
  // The doubled braces are fmt's escape for literal ones; only the two `{}` take the flags, which
  // print as true and false. A coverage of 0.5 is the cosine of 60 degrees.
  return playerRigScene(
      R"({"name": "Front", "position": [0, 0, 3]}, {"name": "Behind", "position": [0, 0, -3]})", "",
      fmt::format(R"({{"name": "Shield", "components": [{{"type": "Weapon", "kind": "shield", "owned": true,
        "zoomIsBlock": true, "blockDefenseAmount": 0.75, "blockCoverage": 0.5, "fireRate": 0.5,
        "onlyBlockMelee": {}, "hitCancelsBlock": {}, "blockSound": "sounds/metal_hit.wav"}}]}})",
                  onlyMelee, hitCancelsBlock),
      R"(["FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Shield"])");
}

// Size of the turn from one rotation to the other, whatever its axis: from a yaw of 20 degrees to
// one of 27.5 it gives 7.5.
float kickDegrees(const Quat& before, const Quat& after) {
  return glm::degrees(glm::angle(glm::inverse(before) * after));
}

// A player rig that has already run for one second, so the hit does not fall into the scene's
// first frames.
struct Hit {
  PlayerRig r;
  explicit Hit(const std::string& scene = playerRigScene()) : r(scene) { r.w.runFor(1); }
  FPSPlayer& p() { return r.player(); }
  Transform& cam() { return *r.player().mainCamTransform; }
  Transform* at(const char* name) { return &r.obj(name).transform(); }
};

// At full health 31 is a big pain and 30 a small one; a hit of 10 is big at 35 or 49 health and
// small at 80.
TEST(PlayerDamage, PainTableAndItsHalfSecondSpacing) {
  struct Case {
    float health, damage;
    const char* sound;
  };
  for (const Case& c : {Case{100, 31, "pain_big"}, Case{35, 10, "pain_big"}, Case{80, 10, "pain_small"},
                        Case{100, 30, "pain_small"}, Case{49, 10, "pain_big"}}) {
    Hit h;
    h.p().hitPoints = c.health;
    h.p().ApplyDamage(c.damage, nullptr, false);
    h.r.w.frame();
    EXPECT_EQ(h.r.playedOn(c.sound, h.p().otherfx), 1u) << c.health << " hit by " << c.damage;
    EXPECT_EQ(h.r.played("pain_big") + h.r.played("pain_small"), 1u);
    // The next pain may sound 0.5 to 0.75 s after the hit; the 0.02 allows for the frame run
    // since.
    EXPECT_GE(h.p().gotHitTimer, Time::time() + 0.5 - 0.02);
    EXPECT_LE(h.p().gotHitTimer, Time::time() + 0.75);
  }
  // The hits fall at 0, 0.3 and 0.8 s. The second is inside the shortest wait of 0.5 s, the third
  // beyond the longest of 0.75 s, so the silent hit must not restart the wait. Each still costs 5
  // health.
  Hit h;
  h.p().ApplyDamage(5, nullptr, false);
  h.r.w.runFor(0.3);
  h.p().ApplyDamage(5, nullptr, false);
  h.r.w.runFor(0.5);
  h.p().ApplyDamage(5, nullptr, false);
  h.r.w.frame();
  EXPECT_EQ(h.r.played("pain_small"), 2u) << "the hit 0.3 s after the first is silent";
  EXPECT_FLOAT_EQ(h.p().hitPoints, 85);
}

TEST(PlayerDamage, UnderWaterTheDrownSoundAndMissingClipsPlayNothing) {
  Hit h;
  h.r.walker().holdingBreath = true;
  h.p().ApplyDamage(10, nullptr, false);
  h.r.w.frame();
  EXPECT_EQ(h.r.played("breathing"), 1u);
  EXPECT_EQ(h.r.played("pain_small"), 0u);

  // Only the big clip is missing, though a hit of 10 at full health would pick the small one.
  Hit quiet(playerRigScene("", R"("painBig": null)"));
  quiet.p().ApplyDamage(10, nullptr, false);
  quiet.r.w.frame();
  EXPECT_EQ(quiet.r.played("pain_small"), 0u) << "the normal sound needs both clips";
  EXPECT_FLOAT_EQ(quiet.p().hitPoints, 90);
}

TEST(PlayerDamage, InvulnerableKeepsHealthButStillFeelsTheHit) {
  Hit h;
  h.p().invulnerable = true;
  const Quat before = h.cam().localRotation();
  h.p().ApplyDamage(30, nullptr, false);
  h.r.w.frame();
  EXPECT_EQ(h.p().hitPoints, 100);
  // The hit was stamped before the frame moved the clock on, hence one frame time less.
  EXPECT_FLOAT_EQ(h.p().timeLastDamaged, static_cast<float>(Time::time() - h.r.w.frameTime()));
  EXPECT_EQ(h.r.played("pain_small"), 1u);
  EXPECT_GT(kickDegrees(before, h.cam().localRotation()), 0.5f);
}

TEST(PlayerDamage, TheCameraKicksFifteenPercentOrTwoAndAHalfWhenBlockedAndNotInThirdPerson) {
  // The offsets are 0 or 50..100 degrees a side: 15 % of one is 7.5 degrees at least, 2.5 %
  // of the largest (about 141 degrees across both) is 3.6 at most.
  Hit plain;
  Quat before = plain.cam().localRotation();
  plain.p().ApplyDamage(1, nullptr, false);
  EXPECT_GT(kickDegrees(before, plain.cam().localRotation()), 7.4f);

  Hit blocked(shieldRig());
  blocked.p().zoomed = true;
  before = blocked.cam().localRotation();
  blocked.p().ApplyDamage(40, blocked.at("Front"), true);
  const float small = kickDegrees(before, blocked.cam().localRotation());
  EXPECT_GT(small, 0.0f);
  EXPECT_LT(small, 3.6f);

  Hit third;
  // The test is for exact equality, as in third person the camera must not turn at all, while the
  // hit still costs its 40.
  third.r.obj("FpsCamera/Main Camera").getComponent<CameraController>()->thirdPerson = true;
  before = third.cam().localRotation();
  third.p().ApplyDamage(40, nullptr, false);
  EXPECT_EQ(third.cam().localRotation(), before);
  EXPECT_FLOAT_EQ(third.p().hitPoints, 60);
}

// A block lets a quarter through: 40 * (1 - 0.75) = 10, leaving 90 health; otherwise all 40 count
// and 60 remain. Each row but the first and last breaks one condition of the block.
TEST(PlayerDamage, BlockTable) {
  struct Case {
    const char* what;
    const char* attacker;  // null: no attacker
    bool melee, zoomed, onlyMelee;
    float lastAttackAgo;  // seconds since the shield last swung
    float damageTaken;
    bool blockSound;
  };
  const Case cases[] = {
      {"a melee hit from straight ahead", "Front", true, true, false, 10, 10, true},
      {"a hit from behind", "Behind", true, true, false, 10, 40, false},
      {"within the fire-rate interval of the last attack", "Front", true, true, false, 0.2f, 40, false},
      {"no attacker", nullptr, false, true, false, 10, 40, false},
      {"the guard is not up", "Front", true, false, false, 10, 40, false},
      {"a shot at a melee-only block", "Front", false, true, true, 10, 40, false},
      {"a blow at a melee-only block", "Front", true, true, true, 10, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hit h(shieldRig(c.onlyMelee));
    Weapon* shield = h.r.inventory().currentWeaponBehavior();
    ASSERT_NE(shield, nullptr);
    // Backdates the last swing: 0.2 s ago is within the shield's `fireRate` of 0.5 s, 10 s ago is
    // well past it.
    shield->shootStartTime = Time::time() - c.lastAttackAgo;
    h.p().zoomed = c.zoomed;
    h.p().ApplyDamage(40, c.attacker ? h.at(c.attacker) : nullptr, c.melee);
    h.r.w.frame();
    EXPECT_FLOAT_EQ(h.p().hitPoints, 100 - c.damageTaken);
    EXPECT_EQ(h.r.playedOn("metal_hit", h.p().otherfx), c.blockSound ? 1u : 0u);
    // A block silences the pain; the guard of a non-cancelling block drops its state again.
    EXPECT_EQ(h.r.played("pain_small") + h.r.played("pain_big"), c.blockSound ? 0u : 1u);
    EXPECT_FALSE(h.p().blockState);
    EXPECT_EQ(h.p().zoomed, c.zoomed);
    // Checked just for rows that meet the other conditions, so that the angle decides. It is a
    // cosine: 1 straight ahead, -1 behind, with the coverage of 0.5 between them.
    if (c.attacker && c.zoomed && c.lastAttackAgo > 1 && (c.melee || !c.onlyMelee)) {
      EXPECT_NEAR(h.p().blockAngle, std::string(c.attacker) == "Front" ? 1 : -1, 1e-4);
    }
  }
  // A shield whose hit cancels the block lowers the guard instead.
  Hit h(shieldRig(false, true));
  h.p().zoomed = true;
  h.p().ApplyDamage(40, h.at("Front"), true);
  EXPECT_FLOAT_EQ(h.p().hitPoints, 90);
  EXPECT_FALSE(h.p().zoomed);
  EXPECT_TRUE(h.p().blockState);
}

TEST(PlayerDamage, DeathComesOnceAndLaterHitsOnlyClamp) {
  for (bool showUnderZero : {true, false}) {
    SCOPED_TRACE(showUnderZero ? "shows below zero" : "clamps to zero");
    Hit h(playerRigScene("", fmt::format(R"("showHpUnderZero": {})", showUnderZero)));
    h.p().hitPoints = 10;
    h.p().ApplyDamage(15, nullptr, false);
    // Right after the fatal hit both modes hold 10 - 15 = -5; the clamped zero is read only after
    // the second hit.
    EXPECT_FLOAT_EQ(h.p().hitPoints, -5);
    h.r.w.frame();
    EXPECT_EQ(h.r.played("wood_break"), 1u);
    h.p().ApplyDamage(15, nullptr, false);
    h.r.w.runFor(1);
    EXPECT_FLOAT_EQ(h.p().hitPoints, showUnderZero ? -5 : 0);
    EXPECT_EQ(h.r.played("wood_break"), 1u);
    EXPECT_EQ(h.r.played("pain_small") + h.r.played("pain_big"), 1u);
  }
}

// The upper bound belongs to the range and zero does not: 75 leaves 25 and is low, 74 leaves 26
// and is not, 99.5 leaves 0.5 and is low, 100 leaves 0 and is not.
TEST(PlayerDamage, LowLifeIsSetOnlyBetweenZeroAndTwentyFive) {
  struct Case {
    float damage;
    bool low;
  };
  for (const Case& c : {Case{75, true}, Case{74, false}, Case{99.5f, true}, Case{100, false}}) {
    Hit h;
    h.p().ApplyDamage(c.damage, nullptr, false);
    EXPECT_EQ(h.p().lowlife, c.low) << c.damage;
  }
}

}  // namespace
}  // namespace ah
