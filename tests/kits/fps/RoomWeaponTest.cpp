/*
 * Weapons are fired, aimed, reloaded, swapped and picked up in the kit room, and the tests check
 * ammunition, timing and who receives each hit. Small probe components are attached to scene
 * objects to record the calls that reach them. Weapons go by number: draw(n) puts one in the hands
 * and weapon(n) reaches its state, and drawing comes first because a weapon refuses to fire during
 * a switch. Some tests call Fire() directly, while others go through the mouse and keys to include
 * the input path. Knife blows and arrows land later than the shot, so frames must run before their
 * hits are read.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "kits/fps/BowArrow.h"
#include "kits/fps/DecalPool.h"
#include "kits/fps/Pickups.h"
#include "kits/fps/TrainingTarget.h"
#include "tests/kits/fps/KitRoom.h"

namespace ah {

// The game's side of the tagged-surface rule, recorded.
class TagRuleProbe : public WeaponEffects {
  AH_COMPONENT(TagRuleProbe, WeaponEffects)

 public:
  std::vector<std::pair<std::string, int>> calls;  // tag, the weapon's damage

 protected:
  void onTaggedImpact(const std::string& tag, const RaycastHit&, Weapon* w) override {
    // A damage of -1 marks an impact that came without a weapon, which keeps it apart from real
    // damage values.
    calls.emplace_back(tag, w ? w->damage : -1);
  }
};
void TagRuleProbe::reflect(TypeBuilder<TagRuleProbe>&) {}
AH_REGISTER_COMPONENT(TagRuleProbe);

// A hit location's flinch, counted.
class FlinchProbe : public Behaviour {
  AH_COMPONENT(FlinchProbe, Behaviour)

 public:
  int flinches = 0;
  void hitbrian() { ++flinches; }
};
// Registering the method under this string makes it callable by name; no code here calls it
// directly.
void FlinchProbe::reflect(TypeBuilder<FlinchProbe>& t) { t.method("hitbrian", &FlinchProbe::hitbrian); }
AH_REGISTER_COMPONENT(FlinchProbe);

// A character's body and one of its hit locations, each counting what reaches it.
class BodyProbe : public Behaviour, public CharacterDamageReceiver {
  AH_COMPONENT(BodyProbe, Behaviour)

 public:
  int hits = 0;
  // The body's overload takes a RigidBody and a further float that the hit location's does not, so
  // the two receivers are separate interfaces with separate counts.
  void ApplyDamage(float, Vec3, Vec3, Transform*, bool, bool, RigidBody*, float) override { ++hits; }
};
void BodyProbe::reflect(TypeBuilder<BodyProbe>&) {}
AH_REGISTER_COMPONENT(BodyProbe);

class PartProbe : public Behaviour, public BodyPartDamageReceiver {
  AH_COMPONENT(PartProbe, Behaviour)

 public:
  int hits = 0;
  void ApplyDamage(float, Vec3, Vec3, Transform*, bool, bool) override { ++hits; }
};
void PartProbe::reflect(TypeBuilder<PartProbe>&) {}
AH_REGISTER_COMPONENT(PartProbe);

namespace {

using test::KitRoom;

TEST(KitRoomWeapons, EachZoomModeOnPressHoldAndRelease) {
  enum Step { TapShort, HoldLong };
  struct Case {
    const char* what;
    ZoomMode mode;
    std::vector<Step> steps;
    // Both lists run parallel to steps, with one expected zoom state per step.
    std::vector<bool> whileHeld, after;
  };
  const Case cases[] = {
      {"hold: a tap zooms only while down", ZoomMode::Hold, {TapShort, HoldLong}, {true, true}, {false, false}},
      {"toggle: each press flips, a release does nothing", ZoomMode::Toggle, {TapShort, TapShort, HoldLong},
       {true, false, true}, {true, false, true}},
      {"both: a tap flips, a long hold ends at its release", ZoomMode::Both, {TapShort, TapShort, HoldLong},
       {true, false, true}, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitRoom room;
    room.draw(2);  // the M1911 aims
    // Set before the first press. The zoom state then carries from step to step, so in Toggle the
    // second tap ends what the first one began.
    room.aiming().zoomMode = c.mode;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      room.mouseDown(1);
      // The length of the press matters only in Both: after 0.2 s the zoom outlives the release,
      // after 1.0 s the release ends it.
      room.w.runFor(c.steps[i] == TapShort ? 0.2 : 1.0);
      EXPECT_EQ(room.aiming().zoomed, c.whileHeld[i]) << "step " << i << " while held";
      room.mouseUp(1);
      room.w.runFor(0.3);
      EXPECT_EQ(room.aiming().zoomed, c.after[i]) << "step " << i << " after release";
    }
  }
}

TEST(KitRoomWeapons, FireRateSpacesShotsAndAHeldTriggerOnlyRepeatsOnAutomatics) {
  KitRoom room;
  room.place({0, 0, -12}, 180.0f);  // at the south wall
  room.draw(2);
  Weapon& pistol = room.weapon(2);
  // Pressing every frame: shots come exactly a fire rate (rounded up to frames) apart.
  std::vector<double> shots;
  // A press takes one frame down and one frame up, so 60 passes cover 2 s and offer a shot every
  // second frame.
  for (int f = 0; f < 60; ++f) {
    const double before = pistol.shootStartTime;
    room.mouseDown(0);
    room.w.frame();
    room.mouseUp(0);
    room.w.frame();
    // A changed start time is the sign of a shot, because a press through the mouse returns no
    // result.
    if (pistol.shootStartTime != before) shots.push_back(pistol.shootStartTime);
    // Stops at the empty magazine, before the automatic reload can stretch an interval.
    if (pistol.bulletsInMagazine == 0) break;
  }
  ASSERT_GE(shots.size(), 5u);
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GE(shots[i] - shots[i - 1], pistol.fireRate - 1e-6);
    // The upper limit allows two frames more than the fire rate: a shot that becomes due just
    // after a press has to wait for the next one.
    EXPECT_LT(shots[i] - shots[i - 1], pistol.fireRate + 2.0 / 60 + 1e-6);
  }
  // Holding the pistol's trigger fires once; holding the MP5's empties it at its rate.
  room.draw(4);
  Weapon& smg = room.weapon(4);
  room.mouseDown(0);
  room.w.runFor(1.0);
  room.mouseUp(0);
  room.w.frame();
  // Shots are counted by the rounds missing from the magazine, which holds as long as no reload
  // starts within the second.
  const int fired = smg.magazineSize - smg.bulletsInMagazine;
  // A fire rate of 0.09 s is 5.4 frames and becomes 6, or 0.1 s. The small subtraction keeps a
  // rate that is already whole frames from being rounded up by floating-point error.
  const double interval = std::ceil(smg.fireRate * 60.0 - 1e-6) / 60.0;  // whole frames at 60 fps
  // The added 1 is the shot fired at the very start: an interval of 0.1 s gives 10 + 1 in one
  // second.
  EXPECT_NEAR(fired, 1.0 / interval + 1, 1.0);
}

TEST(KitRoomWeapons, ReloadTiming) {
  struct Case {
    const char* what;
    int weapon;
    int shots;
    bool pressReload;
  };
  const Case cases[] = {
      {"pistol: an empty magazine reloads by itself", 2, 7, false},
      {"pistol: a partial magazine on the reload key", 2, 2, true},
      {"shotgun: shells go in one at a time", 3, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitRoom room;
    room.place({0, 0, -12}, 180.0f);
    room.draw(c.weapon);
    Weapon& w = room.weapon(c.weapon);
    const int ammo = w.ammo;
    for (int i = 0; i < c.shots; ++i) {
      EXPECT_TRUE(w.Fire());
      // Waits slightly longer than the fire rate so that the next Fire() is not refused.
      room.w.runFor(w.fireRate + 0.02);
    }
    if (c.pressReload) room.tap(Key::R);
    // In the first row no key was pressed, so the reload must have begun during the wait after the
    // last shot.
    ASSERT_TRUE(w.reloadingNow);
    room.w.frame();
    EXPECT_TRUE(room.aiming().reloading);
    const double start = w.lastReloadStart;
    // Division rounded up. Loading 7 at a time, 2 missing rounds take (2 + 6) / 7 = 1 step;
    // loading 1 at a time they take 2.
    const int steps = (c.shots + w.perReloadCount - 1) / w.perReloadCount;
    const double total = steps * w.reloadTime;
    // Still loading just before the end, full and done just after.
    while (Time::time() < start + total - 0.05) room.w.frame();
    EXPECT_TRUE(w.reloadingNow);
    EXPECT_LT(w.bulletsInMagazine, w.magazineSize);
    // Fire() stands first so that it is really tried for each weapon. A shot is accepted only from
    // one that loads less than a magazine per step.
    EXPECT_FALSE(w.Fire() && w.perReloadCount >= w.magazineSize) << "a magazine change fired";
    // That shot may have broken off the shell reload, so the full-magazine checks below apply only
    // to magazine changes.
    if (w.perReloadCount < w.magazineSize) continue;  // a shell reload gives way to the trigger
    room.w.runFor(0.1);
    EXPECT_FALSE(w.reloadingNow);
    EXPECT_EQ(w.bulletsInMagazine, w.magazineSize);
    EXPECT_EQ(w.ammo, ammo - c.shots);
  }
}

TEST(KitRoomWeapons, ShellReloadCountsShellByShell) {
  KitRoom room;
  room.place({0, 0, -12}, 180.0f);
  room.draw(3);
  Weapon& w = room.weapon(3);
  const int ammo = w.ammo;
  w.Fire();
  room.w.runFor(w.fireRate + 0.02);
  w.Fire();
  room.w.runFor(w.fireRate + 0.02);
  room.tap(Key::R);
  room.w.runFor(w.reloadTime + 0.05);
  // Two shells were fired and one is back after the first reload time, so the magazine is one
  // short and the reload goes on.
  EXPECT_EQ(w.bulletsInMagazine, w.magazineSize - 1);
  EXPECT_TRUE(w.reloadingNow);
  // The 0.05 s margin from the wait above still counts, which puts this check just past the second
  // shell.
  room.w.runFor(w.reloadTime);
  EXPECT_EQ(w.bulletsInMagazine, w.magazineSize);
  EXPECT_EQ(w.ammo, ammo - 2);
  EXPECT_FALSE(w.reloadingNow);
}

TEST(KitRoomWeapons, KnifeHitLandsOnTheTargetAfterItsSwingDelay) {
  KitRoom room;
  room.place({-3, 0, 8.6f});
  room.draw(1);
  auto& target = *room.obj("Target1").getComponent<TrainingTarget>();
  Weapon& knife = room.weapon(1);
  ASSERT_TRUE(knife.Fire());
  EXPECT_TRUE(knife.meleeActive);
  // The two checks sit 0.05 s either side of the swing delay, so a blow that lands too early fails
  // as well as one that never lands.
  room.w.runFor(knife.meleeSwingDelay - 0.05);
  EXPECT_EQ(target.hits, 0);
  room.w.runFor(0.1);
  ASSERT_EQ(target.hits, 1);
  EXPECT_FLOAT_EQ(target.lastDamage, knife.damage * 2.0f);  // the head
  EXPECT_TRUE(target.lastIsPlayer);
  EXPECT_FALSE(target.lastIsExplosion);
  EXPECT_LT(room.vitals().lastHitTime, Time::time() + 1e-9);
  // The player's own vitals record when it last hit something; above zero means this blow was
  // noted there.
  EXPECT_GT(room.vitals().lastHitTime, 0.0);
}

TEST(KitRoomWeapons, BackstabFromBehindWhenTheGameAllowsIt) {
  struct Case {
    const char* what;
    float z, yaw;
    bool allowed;
    // Applied on top of the doubling for the head: a permitted backstab does 2 * 3 = 6 times the
    // knife's damage.
    float multiplier;
  };
  // Target1 faces -Z; its back is on the +Z side.
  const Case cases[] = {{"from behind", 11.4f, 180.0f, true, 3.0f},
                        {"from behind, not allowed", 11.4f, 180.0f, false, 1.0f},
                        {"from the front", 8.6f, 0.0f, true, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitRoom room;
    room.vitals().canBackstab = c.allowed;
    room.place({-3, 0, c.z}, c.yaw);
    room.draw(1);
    auto& target = *room.obj("Target1").getComponent<TrainingTarget>();
    ASSERT_TRUE(room.weapon(1).Fire());
    room.w.runFor(0.3);
    ASSERT_EQ(target.hits, 1);
    EXPECT_FLOAT_EQ(target.lastDamage, room.weapon(1).damage * 2.0f * c.multiplier);  // the head
  }
}

TEST(KitRoomWeapons, BlockFromTheFrontOnlyAndOnlyAgainstMelee) {
  struct Case {
    const char* what;
    float attackerYaw;  // around the player, 0 = straight ahead
    bool melee;
    bool blocking;
    // A successful block halves the 20 points to 10.
    float expected;
  };
  const Case cases[] = {
      {"front, melee, blocking", 0.0f, true, true, 10.0f},
      {"behind, melee, blocking", 180.0f, true, true, 20.0f},
      {"front, a shot, blocking (knife blocks melee only)", 0.0f, false, true, 20.0f},
      {"front, melee, not blocking", 0.0f, true, false, 20.0f},
      {"beside, outside the coverage", 90.0f, true, true, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitRoom room;
    room.place({0, 0, -4});
    room.draw(1);
    if (c.blocking) {
      // With the knife in hand the aim button blocks, and the zoomed flag is what shows that the
      // block is up.
      room.mouseDown(1);
      room.w.runFor(0.5);
      ASSERT_TRUE(room.aiming().zoomed);
    }
    GameObject& attacker = room.w->createObject("attacker");
    const float a = glm::radians(c.attackerYaw);
    // Yaw 0 gives (0, 0, 1), straight ahead; 90 gives (1, 0, 0), to the side; 180 puts the
    // attacker behind.
    attacker.transform().setPosition(room.feet() + Vec3(std::sin(a), 0, std::cos(a)) * 1.5f);
    // The damage is dealt directly with no weapon swung, so the attacker's position and the melee
    // flag alone decide the block.
    room.vitals().ApplyDamage(20.0f, &attacker.transform(), c.melee);
    EXPECT_FLOAT_EQ(room.vitals().lastDamage, c.expected);
    EXPECT_FLOAT_EQ(room.vitals().hitPoints, 100.0f - c.expected);
  }
}

TEST(KitRoomWeapons, PickupsAddRoundsHealthAndNewWeapons) {
  KitRoom room;
  Weapon& pistol = room.weapon(2);
  const int ammo = pistol.ammo;
  // The rack's M1911, already owned: its rounds go to the pistol.
  room.place({-5.7f, 0, -11.9f}, 180.0f, 30.0f);
  room.tap(Key::E);
  EXPECT_EQ(pistol.ammo, ammo + 30);
  // A weapon not yet owned is taken and brought into the hands.
  Weapon& bow = room.weapon(8);
  bow.owned = false;
  const int arrows = bow.ammo;
  // The inventory keeps its own total, which has to be counted again after owned is changed by
  // hand.
  room.inventory().recount();
  // The rack's places lie 0.8 m apart from x = -6.5: the M1911 is one place along at -5.7, the bow
  // seven along at -0.9.
  room.place({-6.5f + 0.8f * 7, 0, -11.9f}, 180.0f, 30.0f);
  room.tap(Key::E);
  EXPECT_TRUE(bow.owned);
  EXPECT_EQ(bow.ammo, arrows + 30);
  room.w.runFor(1.0);
  EXPECT_EQ(room.inventory().currentWeapon, 8);
  // The health kit heals by its amount and is used up.
  room.vitals().hitPoints = 50.0f;
  room.place({5, 0, -11.2f}, 180.0f, 55.0f);
  room.tap(Key::E);
  EXPECT_FLOAT_EQ(room.vitals().hitPoints, 75.0f);
  // The used-up kit is looked for after one more frame, which gives its removal time to take
  // effect.
  room.w.frame();
  EXPECT_EQ(room.w->findPath("HealthKit"), nullptr);
}

TEST(KitRoomWeapons, SelectWeaponLowersThenRaises) {
  KitRoom room;
  WeaponInventory& inv = room.inventory();
  ASSERT_EQ(inv.currentWeapon, 0);
  inv.selectWeapon(2);
  room.w.frame();
  EXPECT_TRUE(inv.switching);
  EXPECT_EQ(inv.currentWeapon, 0);  // the flashlight is still being lowered
  EXPECT_FALSE(room.weapon(2).Fire());
  // Lowering lasts as long as the outgoing weapon's switch time. Only then does the current number
  // change, and the raise that follows uses the incoming weapon's time.
  room.w.runFor(room.weapon(0).switchTime);
  EXPECT_EQ(inv.currentWeapon, 2);
  EXPECT_TRUE(room.weapon(2).gameObject().activeSelf());
  EXPECT_FALSE(room.weapon(0).gameObject().activeSelf());
  EXPECT_TRUE(inv.switching);  // being raised
  room.w.runFor(room.weapon(2).switchTime + 0.02);
  EXPECT_FALSE(inv.switching);
  // The sequence the game starts by index; an unowned weapon is refused.
  room.weapon(14).owned = false;
  // SelectWeapon returns a sequence, which is handed to startSequence to be run over the coming
  // frames.
  room.inventory().startSequence(inv.SelectWeapon(14, false, false));
  room.w.runFor(1.0);
  EXPECT_EQ(inv.currentWeapon, 2);
  room.weapon(14).owned = true;
  room.inventory().startSequence(inv.SelectWeapon(14, false, false));
  room.w.runFor(1.0);
  EXPECT_EQ(inv.currentWeapon, 14);
  EXPECT_FALSE(inv.switching);
}

TEST(KitRoomWeapons, ImpactsOnTaggedSurfacesFollowTheGameRules) {
  struct Case {
    const char* tag;
    float z;
    // What the surface should cause: the game's hook, the flinch method or a bullet mark. One of
    // the three is set in each row.
    bool hook, flinch, mark;
  };
  const Case cases[] = {
      {"Slender", -6.0f, true, false, false},
      {"kid", -3.0f, true, false, false},
      {"Brian", 0.0f, false, true, false},
      {"a plain wall", 4.0f, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    KitRoom room;
    GameObject& weapons = room.obj("FpsRig/FpsCamera/Main Camera/Weapons");
    // The stock effects component goes first, so that the probe replaces it instead of being a
    // second one on the same object.
    room.w->destroyImmediate(*weapons.getComponent<WeaponEffects>());
    auto& probe = weapons.addComponent<TagRuleProbe>();
    // Present in all rows, so those for other surfaces also show that the flinch is not called
    // there.
    auto& flinch = room.obj("SurfaceBrian").addComponent<FlinchProbe>();
    // The tagged surfaces are shot from x = 10 facing +X, with z choosing the surface. The wall
    // row, known by its z of 4, stands at x = 0 and faces south.
    room.place({c.z == 4.0f ? 0.0f : 10.0f, 0, c.z}, c.z == 4.0f ? 180.0f : 90.0f);
    room.draw(2);
    // Marks are compared with the count before the shot, so any already in use do not matter.
    const int marks = DecalPool::instance(room.w.world()).inUse();
    ASSERT_TRUE(room.weapon(2).Fire());
    room.w.frame();
    if (c.hook) {
      ASSERT_EQ(probe.calls.size(), 1u);
      EXPECT_EQ(probe.calls[0].first, c.tag);
      EXPECT_EQ(probe.calls[0].second, room.weapon(2).damage);
    } else {
      EXPECT_TRUE(probe.calls.empty());
    }
    EXPECT_EQ(flinch.flinches, c.flinch ? 1 : 0);
    EXPECT_EQ(DecalPool::instance(room.w.world()).inUse(), marks + (c.mark ? 1 : 0));
  }
}

TEST(KitRoomWeapons, ACharactersCapsuleLetsBlowsThroughToItsHitLocations) {
  struct Case {
    const char* what;
    int weapon;      // 1 the knife, 2 the M1911
    float distance;  // in front of the player
    float sideways;  // the character's offset across the line of the blow
    bool withPart;
    int partHits, bodyHits, marks;
  };
  const Case cases[] = {
      {"a shot at the chest lands on the chest", 2, 3.0f, 0.0f, true, 1, 0, 0},
      {"a shot through the capsule's edge misses it", 2, 3.0f, 0.3f, true, 0, 0, 1},
      {"without hit locations the capsule is the body", 2, 3.0f, 0.0f, false, 0, 1, 0},
      {"a swing at the chest lands on the chest", 1, 1.2f, 0.0f, true, 1, 0, 0},
      {"a swing at the capsule's edge still lands on the body", 1, 1.2f, 0.3f, true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitRoom room;
    room.place({0, 0, -10}, 180.0f);  // facing the south wall, 5 m off
    room.draw(c.weapon);
    GameObject& body = room.w->createObject("Character");
    body.setLayer(13);
    // The player faces -Z, so a point in front of it has a smaller z.
    body.transform().setPosition(room.feet() + Vec3(c.sideways, 0, -c.distance));
    auto& capsule = body.addComponent<CapsuleCollider>();
    capsule.setRadius(0.4f);
    capsule.setCenter({0, 1, 0});
    auto& bodyProbe = body.addComponent<BodyProbe>();
    PartProbe* partProbe = nullptr;
    if (c.withPart) {
      GameObject& chest = room.w->createObject("Chest");
      chest.setLayer(13);
      chest.transform().setParent(&body.transform());
      // The chest sits at the camera's height above the feet, so a level shot passes through its
      // middle.
      chest.transform().setLocalPosition({0, room.obj("FpsRig/FpsCamera").transform().position().y - room.feet().y, 0});
      // The box reaches 0.15 m to either side and the capsule 0.4 m, so a blow 0.3 m off centre
      // meets the capsule but not the chest.
      chest.addComponent<BoxCollider>().setSize({0.3f, 0.5f, 0.3f});
      partProbe = &chest.addComponent<PartProbe>();
    }
    // The new colliders were just moved and no frame runs before the shot, so physics has to be
    // given their positions here.
    Physics::syncTransforms();
    const int marks = DecalPool::instance(room.w.world()).inUse();
    ASSERT_TRUE(room.weapon(c.weapon).Fire());
    // Long enough for the knife's delayed blow; the pistol's hit needs no such wait.
    room.w.runFor(0.4);
    EXPECT_EQ(partProbe ? partProbe->hits : 0, c.partHits);
    EXPECT_EQ(bodyProbe.hits, c.bodyHits);
    EXPECT_EQ(DecalPool::instance(room.w.world()).inUse(), marks + c.marks);
  }
}

TEST(KitRoomWeapons, ShotgunPelletsSpreadAndEachReachesTheTarget) {
  KitRoom room;
  room.place({0, 0, 6.5f}, 0.0f, 9.0f);
  room.draw(3);
  auto& target = *room.obj("Target2").getComponent<TrainingTarget>();
  Weapon& gun = room.weapon(3);
  ASSERT_TRUE(gun.Fire());
  room.w.frame();
  // Eight pellets in a 5 degree cone from 3.5 m: most land on a 0.5 m torso, not all in one spot.
  EXPECT_GE(target.hits, 4);
  // More hits than pellets would mean that one pellet was counted twice.
  EXPECT_LE(target.hits, gun.pellets);
}

TEST(KitRoomWeapons, FullHandsSwapTheWeaponInHandForThePickup) {
  KitRoom room;
  WeaponInventory& inv = room.inventory();
  room.weapon(8).owned = false;  // the bow lies on the rack
  inv.recount();
  // Setting the limit to the present total makes the hands full. The bow had to be given up and
  // recounted first, or it would be included.
  inv.maxWeapons = inv.totalWeapons;
  // The weapon in hand is the one left behind, so the pistol must be drawn before the pickup is
  // used.
  room.draw(2);
  room.place({-6.5f + 0.8f * 7, 0, -11.9f}, 180.0f, 30.0f);
  room.tap(Key::E);
  room.w.runFor(1.0);
  EXPECT_TRUE(room.weapon(8).owned);
  EXPECT_FALSE(room.weapon(2).owned) << "the pistol should have been left for the bow";
  EXPECT_EQ(inv.currentWeapon, 8);
  EXPECT_EQ(inv.totalWeapons, inv.maxWeapons);
  // The pickup now holds the pistol: taking it back swaps again.
  EXPECT_EQ(room.obj("PickupBow").getComponent<WeaponPickup>()->weaponNumber, 2);
}

TEST(KitRoomWeapons, ArrowFliesSticksAndHurts) {
  KitRoom room;
  room.place({0, 0, 5.0f}, 0.0f, 9.0f);
  room.draw(8);
  auto& target = *room.obj("Target2").getComponent<TrainingTarget>();
  Weapon& bow = room.weapon(8);
  const int arrows = bow.ammo;
  ASSERT_TRUE(bow.Fire());
  // The arrow is paid for when it is loosed, before it has hit anything.
  EXPECT_EQ(bow.ammo, arrows - 1);
  room.w.runFor(0.5);
  EXPECT_EQ(target.hits, 1);
  EXPECT_FLOAT_EQ(target.lastDamage, static_cast<float>(bow.damage));  // the body
  EXPECT_TRUE(target.lastIsPlayer);
  // It stays in what it hit, and can be taken back.
  BowArrow* arrow = nullptr;
  // A stuck arrow becomes a child of the part it hit, so it is looked for under the target's body.
  for (Transform* c : room.obj("Target2/Body").transform().children())
    if (auto* a = c->gameObject().getComponent<BowArrow>()) arrow = a;
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->stuck);
  // Called directly, without the use key. The arrow goes back to the bow's ammunition and makes up
  // for the one spent.
  arrow->PickUpItem();
  EXPECT_EQ(bow.ammo, arrows);
}

}  // namespace
}  // namespace ah
