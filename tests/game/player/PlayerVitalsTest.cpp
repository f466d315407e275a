/*
 * Builds a small player scene for each case and checks vitals, bullet time, the hit marker and
 * death from the outside. A test makes a PlayerRig, sets fields or calls a method on its
 * FPSPlayer, steps frames, then reads back fields, label text, tints and the sounds played.
 * Options that must hold from the level start, such as hunger or regeneration, go in as scene
 * text; others are switched on the live player. Results that the player applies once a frame, such
 * as sounds and the clock scale, need a frame to run before they can be read.
 */
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "kits/fps/FadingLevelLoader.h"
#include "tests/game/player/PlayerRig.h"

namespace ah {
namespace {

using test::PlayerRig;
using test::playerRigScene;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kYellow{1, 0.9216f, 0.0157f, 1};
// The tints the health and hunger labels take outside their warning ranges: health above 40,
// hunger at 65 or below.
constexpr Color kHealthOwn{0.8f, 0.9f, 1, 1};
constexpr Color kHungerOwn{0.7f, 1, 0.7f, 1};

// Counts the loaders that are in mid-fade in the given direction; the comparison adds 0 or 1. True
// means the level is appearing, false that it is going to black, so a finished fade counts for
// neither.
size_t fadersCovering(World& w, bool fadeIn) {
  size_t n = 0;
  for (auto* f : w.findComponents<FadingLevelLoader>()) n += f->fading() && f->fadeIn == fadeIn;
  return n;
}

TEST(PlayerStart, DissolvesTheSpawnRootAndSetsUpSoundsLayersAndDisplays) {
  PlayerRig r;
  FPSPlayer& p = r.player();
  // The player is still found after its root is gone and has no parent, so it has to leave the
  // root before the root is destroyed.
  EXPECT_EQ(r.w->find("Spawn"), nullptr);
  EXPECT_EQ(r.w->find("Player")->transform().parent(), nullptr);
  // The player's sounds are heard as they are: first, second and third source.
  auto sources = r.w->find("Player")->getComponents<AudioSource>();
  // Fatal on failure, because the lines below index all three sources.
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(p.otherfx.get(), sources[0]);
  EXPECT_EQ(p.hitmarkfx.get(), sources[1]);
  EXPECT_EQ(p.otherfx2.get(), sources[2]);
  for (AudioSource* s : sources) EXPECT_EQ(s->spatialBlend, 0);
  for (auto [a, b] : {std::pair{11, 12}, {12, 12}, {8, 2}, {8, 13}, {8, 12}, {8, 11}, {8, 10}}) {
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(a, b)) << a << "-" << b;
  }
  // The control for the pairs above: layer 8 is cut off from the listed layers, not from
  // everything.
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(8, 0));
  // The physics step at normal speed. Bullet time scales it with the clock, so at 0.35 it becomes
  // 0.02 x 0.35 = 0.007.
  EXPECT_EQ(p.initialFixedTime, 0.02f);
  EXPECT_EQ(p.useReleaseTime, -8);
  EXPECT_EQ(fadersCovering(r.w.world(), true), 1u) << "the level fades in from black";
  // Two crosshairs and the hit marker at the centre, the marker hidden.
  ASSERT_TRUE(p.CrosshairGuiTexture && p.CrosshairGuiTexture2 && p.hitmarkerGuiTexture);
  EXPECT_NE(p.CrosshairGuiTexture.get(), p.CrosshairGuiTexture2.get());
  EXPECT_EQ(p.CrosshairGuiObjInstance2->transform().position(), Vec3(0.5f, 0.5f, 0));
  EXPECT_EQ(p.CrosshairGuiTexture->texture, "textures/particle_dot.png");
  EXPECT_EQ(p.CrosshairGuiTexture2->texture, "textures/glow.png");
  EXPECT_EQ(p.hitmarkerGuiTexture->texture, "textures/noise.png");
  EXPECT_FALSE(p.hitmarkerGuiTexture->enabled());
  EXPECT_EQ(p.pickupReticleColor.a, 0.5f);
  // Both health labels show the health; only the hunger and thirst that are on get displays.
  ASSERT_EQ(p.HealthText2.size(), 2u);
  EXPECT_EQ(p.HealthText.get(), p.HealthText2[0].get());
  EXPECT_EQ(r.healthShown(), "100");
  EXPECT_EQ(p.HealthText2[1]->gameObject().getComponent<OverlayText>()->text, "100");
  EXPECT_FALSE(p.hungerGuiObjInstance);
  EXPECT_FALSE(p.thirstGuiObjInstance);
  // The first level start of the run shows the intro.
  EXPECT_TRUE(r.obj("Hud/Intro").activeSelf());
  // The start records that the intro was shown, so a later start that finds 1 here leaves it
  // hidden, as the next test checks.
  EXPECT_EQ(prefs().getInt("textinit"), 1);
}

TEST(PlayerStart, IntroSoldierAndHiddenHealthFollowTheStoreAndTheScene) {
  struct Case {
    int textinit, soldier;
    bool showHealth, crosshairEnabled;
  };
  // The two cases are opposites in every field, so each switch is seen both on and off.
  for (const Case& c : {Case{1, 1, false, false}, Case{0, 0, true, true}}) {
    PlayerRig r(playerRigScene(R"({"name": "Soldier", "active": false})",
                               fmt::format(R"("Soldier": "Soldier", "showHealth": {}, "crosshairEnabled": {})",
                                           c.showHealth, c.crosshairEnabled)),
                false);
    // The stored values go in before the frame that starts the player, because the start reads
    // them; set afterwards they would not decide the intro or the soldier.
    prefs().setInt("textinit", c.textinit);
    prefs().setInt("Soldier", c.soldier);
    r.w.frame();
    FPSPlayer& p = r.player();
    EXPECT_EQ(r.obj("Hud/Intro").activeSelf(), c.textinit == 0);
    EXPECT_EQ(r.obj("Soldier").activeSelf(), c.soldier == 1);
    EXPECT_EQ(p.healthGuiObjInstance->activeSelf(), c.showHealth);
    if (!c.crosshairEnabled) {
      EXPECT_EQ(p.CrosshairGuiTexture->color.a, 0);
    }
  }
}

TEST(PlayerVitals, HealsStopAtTheCapAndNothingReachesADeadPlayer) {
  struct Case {
    const char* what;
    float health, heal;
    bool hungryThirsty;
    float after;
    bool hurtFeedback;  // went through the damage path
  };
  // The cap is 200, not the 100 a player starts with: 150 + 100 = 250 and 50 + 300 = 350 both end
  // at 200. A health of 0.5 already counts as dead although it is above zero. A negative heal is a
  // hurt, and the flag decides whether it gives feedback.
  const Case cases[] = {
      {"past the cap", 150, 100, false, 200, false},
      {"from below 100 past the cap", 50, 300, false, 200, false},
      {"exactly to the cap", 150, 50, false, 200, false},
      {"a plain heal", 50, 20, false, 70, false},
      {"a dead player", 0.5f, 50, false, 0.5f, false},
      {"a hurt from outside hunger and thirst", 50, -10, false, 40, true},
      {"a hurt from hunger or thirst is silent", 50, -10, true, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRig r;
    // Moves the clock off zero first; otherwise a hurt stamped at time 0 would look the same as no
    // hurt at all.
    r.w.runFor(1);
    FPSPlayer& p = r.player();
    p.hitPoints = c.health;
    p.HealPlayer(c.heal, c.hungryThirsty);
    r.w.frame();
    EXPECT_FLOAT_EQ(p.hitPoints, c.after);
    EXPECT_EQ(p.timeLastDamaged > 0, c.hurtFeedback);
    EXPECT_EQ(r.played("pain_small"), c.hurtFeedback ? 1u : 0u);
  }
  // A fresh player with hunger switched on, so that only being dead can explain why the points and
  // the hunger time stay at zero.
  PlayerRig r;
  FPSPlayer& p = r.player();
  p.hitPoints = 0.5f;
  p.usePlayerHunger = true;
  p.UpdateHunger(10);
  p.UpdateThirst(10);
  EXPECT_EQ(p.hungerPoints, 0);
  EXPECT_EQ(p.thirstPoints, 0);
  EXPECT_EQ(p.lastHungerTime, 0);
}

// Halves go to the even neighbour: 22.5 shows 22, but 25.5 shows 26. The tint is chosen from the
// unrounded health, so 40.5 shows "40" in the label's own colour while a true 40 is yellow. Red
// runs up to and including 25, yellow up to and including 40.
TEST(PlayerVitals, LabelsRoundHalvesToEvenAndTakeTheirTints) {
  struct Case {
    float health;
    const char* shown;
    Color tint;
  };
  const Case cases[] = {
      {22.5f, "22", kRed},   {25, "25", kRed},          {25.5f, "26", kYellow},
      {40, "40", kYellow},   {40.5f, "40", kHealthOwn}, {3.5f, "4", kRed},
      {2.5f, "2", kRed},     {100, "100", kHealthOwn},
  };
  PlayerRig r;
  FPSPlayer& p = r.player();
  for (const Case& c : cases) {
    // Starts 10 too high and takes 10 off, so the label is redrawn by the damage path with exactly
    // the wanted health; setting the field alone would not test that.
    p.hitPoints = c.health + 10;
    p.ApplyDamage(10, nullptr, false);
    EXPECT_EQ(r.healthShown(), c.shown) << c.health;
    EXPECT_EQ(p.HealthText2[1]->gameObject().getComponent<OverlayText>()->text, c.shown);
    EXPECT_EQ(r.healthTint(), c.tint) << c.health;
  }
  // The shadow keeps its own colour.
  EXPECT_EQ(p.HealthText2[1]->gameObject().getComponent<OverlayText>()->color, Color::black());

  struct Need {
    float points;
    const char* shown;
    Color tint;
  };
  PlayerRig h(playerRigScene("", R"("usePlayerHunger": true, "usePlayerThirst": true)"));
  FPSPlayer& q = h.player();
  // Hunger warns upwards, the other way round from health: yellow above 65, red above 85. Again
  // the unrounded value decides, so 65.5 is already yellow.
  for (const Need& n : {Need{65, "65", kHungerOwn}, Need{65.5f, "66", kYellow}, Need{85, "85", kYellow},
                        Need{85.5f, "86", kRed}, Need{100, "100", kRed}, Need{12.5f, "12", kHungerOwn}}) {
    // UpdateHunger adds to the points, so each case has to start from zero to land on its own
    // value.
    q.hungerPoints = 0;
    q.UpdateHunger(n.points);
    EXPECT_EQ(q.hungerGuiObjInstance->getComponent<OverlayText>()->text, n.shown) << n.points;
    EXPECT_EQ(q.HungerGUIText->color, n.tint) << n.points;
  }
  // The points are held between 0 and 100: 12.5 + 500 stops at 100, and 100 - 500 stops at 0.
  q.UpdateHunger(500);
  EXPECT_EQ(q.hungerPoints, 100);
  q.UpdateHunger(-500);
  EXPECT_EQ(q.hungerPoints, 0);
  q.UpdateThirst(86);
  EXPECT_EQ(q.ThirstGUIText->color, kRed);
}

// With need points full from the start, a tick takes 5 health every interval. From 3 health the
// first tick gives 3 - 5 = -2, which kills; health is not clamped to zero.
TEST(PlayerVitals, StarvationTicksUntilOneDeathAndThirstDiesToo) {
  for (bool thirst : {false, true}) {
    SCOPED_TRACE(thirst ? "thirst" : "hunger");
    const std::string fields =
        thirst ? R"("usePlayerThirst": true, "thirstPoints": 100, "hitPoints": 3)"
               : R"("usePlayerHunger": true, "hungerPoints": 100, "hitPoints": 3)";
    PlayerRig r(playerRigScene("", fields));
    FPSPlayer& p = r.player();
    // The first tick comes once the interval has passed since the level started.
    r.w.runFor(2.9);
    EXPECT_EQ(p.hitPoints, 3);
    r.w.runFor(0.2);
    EXPECT_FLOAT_EQ(p.hitPoints, -2);
    // The time is stamped here, unlike the silent hurt through HealPlayer above, which leaves the
    // player alive and the time untouched.
    EXPECT_NEAR(p.timeLastDamaged, 3.0, 0.05);
    EXPECT_EQ(r.played("wood_break"), 1u) << "Die ran once";
    EXPECT_EQ(r.played("pain_small") + r.played("pain_big"), 0u)
        << "starving is silent";
    // Long enough for further ticks and for the defeat panel. Unchanged health and a single death
    // sound show that a dead player no longer starves.
    r.w.runFor(7);
    EXPECT_FLOAT_EQ(p.hitPoints, -2);
    EXPECT_EQ(r.played("wood_break"), 1u);
    EXPECT_TRUE(r.obj("Hud/Lose").activeSelf());
  }
}

TEST(PlayerVitals, HungerGrowsOnePointEachIntervalAndItsDisplayFollowsTheSwitch) {
  PlayerRig r(playerRigScene("", R"("usePlayerHunger": true)"));
  FPSPlayer& p = r.player();
  // Holds three whole hunger intervals but not a fourth, hence exactly 3 points.
  r.w.runFor(21.1);
  EXPECT_EQ(p.hungerPoints, 3);
  EXPECT_EQ(p.hungerGuiObjInstance->getComponent<OverlayText>()->text, "3");
  p.usePlayerHunger = false;
  // The flag alone hides nothing; the display catches up in the next frame.
  r.w.frame();
  EXPECT_FALSE(p.hungerGuiObjInstance->activeSelf());
  // The kit menu's switch makes the displays it finds missing.
  p.setHungerThirst(true);
  r.w.frame();
  EXPECT_TRUE(p.hungerGuiObjInstance->activeSelf());
  ASSERT_TRUE(p.thirstGuiObjInstance);
  EXPECT_TRUE(p.ThirstText);
}

TEST(PlayerVitals, RegenerationWaitsAfterDamageAndClearsLowLife) {
  PlayerRig r(playerRigScene("", R"("regenerateHealth": true)"));
  FPSPlayer& p = r.player();
  // 100 - 80 leaves 20, low enough to raise the low life state that regeneration must clear later.
  p.ApplyDamage(80, nullptr, false);
  EXPECT_TRUE(p.lowlife);
  const float hurtAt = p.timeLastDamaged;
  r.w.runFor(6.9);
  EXPECT_EQ(p.hitPoints, 20);
  r.w.runFor(1.1);
  EXPECT_GT(p.hitPoints, 20);
  // An upper bound of 20 + 25 x 1.1 = 47.5: even if healing had begun right at 6.9 seconds, 25
  // points a second could not pass it.
  EXPECT_LT(p.hitPoints, 20 + 25 * 1.1f);
  // The missing 80 points take 3.2 seconds at 25 a second, so this run ends well after the cap is
  // reached.
  r.w.runFor(4);
  // Stops once past the regeneration cap, within one frame's gain.
  EXPECT_GE(p.hitPoints, 100);
  EXPECT_LT(p.hitPoints, 100 + 25 * r.w.frameTime() + 1e-3f);
  EXPECT_FALSE(p.lowlife);
  // Regeneration must not count as damage, or it would keep restarting its own wait.
  EXPECT_EQ(p.timeLastDamaged, hurtAt);
}

TEST(PlayerBulletTime, PressEasesTheClockDownAndBackWithOneSoundEachWay) {
  PlayerRig r;
  FPSPlayer& p = r.player();
  r.press(Key::B);
  EXPECT_TRUE(p.bulletTimeActive);
  EXPECT_EQ(r.walker().speedMultiplier, 2);
  r.w.frame();
  EXPECT_EQ(r.played("thunder"), 1u);
  float last = Time::timeScale();
  EXPECT_LT(last, 1);
  for (int i = 0; i < 40; ++i) {
    r.w.frame();
    // The easing uses scaled time, so its steps shrink as the clock slows. The small allowance
    // covers float rounding.
    const float now = Time::timeScale();
    // At most 3 x the scaled frame time a frame.
    EXPECT_LE(last - now, 3 * r.w.frameTime() * last + 1e-5f);
    // The step follows the clock as it was when the tick began.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f * last);
    last = now;
  }
  // After 40 frames the clock rests at its slow value, and the sound has still played only once,
  // at the start of the change.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.35f);
  EXPECT_EQ(r.played("thunder"), 1u);
  EXPECT_FLOAT_EQ(p.otherfx->pitch(), 0.35f);

  // The key has to come up before a second press can toggle bullet time back.
  r.release(Key::B);
  r.press(Key::B);
  EXPECT_FALSE(p.bulletTimeActive);
  EXPECT_EQ(r.walker().speedMultiplier, 1);
  r.w.frame();
  EXPECT_EQ(r.played("tv_static"), 1u);
  r.w.frames(60);
  EXPECT_EQ(Time::timeScale(), 1) << "snapped to 1 within 0.05";
  EXPECT_EQ(r.played("tv_static"), 1u);
}

TEST(PlayerBulletTime, APausedClockIsLeftAloneAndTheSoundsStop) {
  PlayerRig r;
  FPSPlayer& p = r.player();
  r.press(Key::B);
  Time::setTimeScale(0);
  // Taken after the pause. Had the player gone on scaling, the step would become 0.02 x 0 = 0 and
  // the comparison would fail.
  const float step = Time::fixedDeltaTime();
  r.w.frames(10);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_EQ(Time::fixedDeltaTime(), step);
  for (const auto& s : {p.otherfx, p.otherfx2, p.hitmarkfx}) EXPECT_EQ(s->pitch(), 0);
}

TEST(PlayerBulletTime, RestartMapFreezesTheClockAtOneWhateverIsPressed) {
  PlayerRig r;
  FPSPlayer& p = r.player();
  // A held direction, so that RestartMap clearing the input can be seen.
  r.walker().inputY = 1;
  p.RestartMap();
  EXPECT_TRUE(p.restarting);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(r.walker().inputY, 0);
  EXPECT_EQ(fadersCovering(r.w.world(), false), 1u);
  r.press(Key::B);
  // The key still flips the flag, but while restarting neither the clock nor the sound follows it.
  EXPECT_TRUE(p.bulletTimeActive);
  r.w.frames(30);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(r.played("thunder"), 0u);
}

TEST(PlayerBulletTime, ActivateBulletTimeEndsAtItsOwnEndAndASecondCallChangesNothing) {
  PlayerRig r;
  FPSPlayer& p = r.player();
  // The sequence runs up to its first wait inside startSequence, so the flag is set without a
  // frame passing.
  p.startSequence(p.ActivateBulletTime(1));
  EXPECT_TRUE(p.bulletTimeActive);
  const double began = Time::time();
  p.startSequence(p.ActivateBulletTime(10));
  // Switched off and on by the player meanwhile: the first sequence still ends it.
  p.bulletTimeActive = false;
  r.w.frame();
  // On again, so that only the first sequence's own end can switch it off. The 5 second limit
  // stops the loop from hanging if that never happens.
  p.bulletTimeActive = true;
  while (p.bulletTimeActive && Time::time() - began < 5) r.w.frame();
  EXPECT_NEAR(Time::time() - began, 1.1, 0.12);
  r.w.runFor(3);
  EXPECT_FALSE(p.bulletTimeActive) << "the second call started no sequence of its own";
}

TEST(PlayerHitMarker, ShowsOncePerHitForAThirdOfASecondAndNotForMelee) {
  for (bool melee : {false, true}) {
    SCOPED_TRACE(melee ? "melee" : "firearm");
    // The swing delay is what makes the weapon melee: 0.3 for melee, 0 for a firearm. Braces are
    // doubled because fmt would read single ones as placeholders.
    PlayerRig r(playerRigScene(
        "", "",
        fmt::format(R"({{"name": "Gun", "components": [{{"type": "Weapon", "owned": true, "meleeSwingDelay": {}}}]}})",
                    melee ? 0.3 : 0),
        R"(["FpsCamera/Main Camera/Weapons/Pivot/WeaponHand/Gun"])"));
    FPSPlayer& p = r.player();
    r.w.frames(2);
    p.UpdateHitTime();
    r.w.frame();
    EXPECT_EQ(p.hitmarkerGuiTexture->enabled(), !melee);
    // The marker stays up during these frames, so a sound tied to its being visible would play
    // more than once.
    r.w.frames(5);
    EXPECT_EQ(r.played("metal_hit"), melee ? 0u : 1u);
    r.w.runFor(0.3);
    EXPECT_FALSE(p.hitmarkerGuiTexture->enabled());
    EXPECT_FALSE(p.hitMarkerState);
    // After every frame the marker sits on the main crosshair, faint.
    EXPECT_EQ(p.hitmarkerGuiObjInstance->transform().position(),
              p.CrosshairGuiObjInstance->transform().position());
    EXPECT_EQ(p.hitmarkerGuiTexture->color.a, 0.2f);
  }
}

TEST(PlayerDeath, FadesOutAndShowsTheDefeatPanelTwoSecondsLater) {
  for (bool drowning : {false, true}) {
    PlayerRig r;
    FPSPlayer& p = r.player();
    // Set first, so that Die has something to switch off; the same goes for the walker's input
    // below.
    p.bulletTimeActive = true;
    r.walker().drowning = drowning;
    r.walker().inputX = 1;
    p.Die();
    EXPECT_FALSE(p.bulletTimeActive);
    r.w.frame();
    EXPECT_EQ(r.playedOn("land_water", p.otherfx), drowning ? 1u : 0u);
    EXPECT_EQ(r.playedOn("wood_break", p.otherfx), drowning ? 0u : 1u);
    EXPECT_EQ(r.walker().inputX, 0);
    EXPECT_EQ(fadersCovering(r.w.world(), false), 1u);
    // With the frame above this is still short of two seconds; the next 0.1 goes past it, which
    // pins the delay from both sides.
    r.w.runFor(1.95);
    EXPECT_FALSE(r.obj("Hud/Lose").activeSelf());
    r.w.runFor(0.1);
    EXPECT_TRUE(r.obj("Hud/Lose").activeSelf());
  }
}

TEST(PlayerDeath, DestroysoundGaspsOnTheThirdSource) {
  PlayerRig r;
  r.player().Destroysound();
  r.w.frame();
  EXPECT_EQ(r.playedOn("heartbeat", r.player().otherfx2), 1u);
}

}  // namespace
}  // namespace ah
