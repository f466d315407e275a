/*
 * Checks what a hit does to a character, from lost hit points, flinching and retaliation to death,
 * and how body parts pass hits on. The `Character` rig puts an armed player and one NPC on a
 * floor, and tests either call `ApplyDamage` on the character or go through a part, which scales
 * the damage first. Effects are then read from the controller, the animation, the recorded bullet
 * times and the audio log. Some come at once and others after a frame or a delay, so the lengths
 * of the runs between checks matter.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/opponents/CharacterDamage.h"
#include "game/opponents/LocationDamage.h"
#include "kits/fps/NpcAttack.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/NpcSpawner.h"
#include "kits/fps/Pickups.h"
#include "kits/fps/WaveManager.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "engine/physics/CharacterMover.h"
#include "tests/game/world/WorldFixture.h"

namespace ah {
namespace {

using test::clip;
using test::swingClip;

// A character 5 m in front of the player: NPC controller (not hunting, so retaliation shows),
// its animations, an attack, and either one body or a rag doll of three bones, each a hit
// location on layer 13.
struct Character : test::WorldRig {
  GameObject* root = nullptr;
  NpcController* npc = nullptr;
  CharacterDamage* damage = nullptr;
  Animation* anim = nullptr;
  // In order of creation: chest, head, legs. Tests pick parts by index, so the order must be kept.
  std::vector<LocationDamage*> parts;
  // Stays null without a rag doll; only that variant carries a gun.
  GameObject* gun = nullptr;
  // The player's mover, whose height gives the eye height expected when the NPC targets the
  // player.
  CharacterMover* capsule = nullptr;
  Weapon* knife = nullptr;

  // The character is assembled while inactive and switched on at the end, so its components start
  // with their final settings. `setUp` runs after the defaults and before activation, which lets
  // it override values that are read at the start, such as `initialHitPoints`.
  explicit Character(bool ragdoll, std::function<void(CharacterDamage&)> setUp = {}) {
    GameObject& floor = w.make("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    // One metre thick and centred at -0.5, so the walking surface lies at height 0, from which the
    // falling tests measure.
    floor.addComponent<BoxCollider>().setSize({40, 1, 40});
    w.make("NPC Manager").addComponent<NpcRegistry>();
    // The player's legs and weapons: a walker's capsule and an inventory holding a knife.
    capsule = &playerObject->addComponent<CharacterMover>();
    playerObject->addComponent<Walker>();
    GameObject& weapons = w.make("Weapons", playerObject);
    auto& inventory = weapons.addComponent<WeaponInventory>();
    knife = &w.make("Knife", &weapons).addComponent<Weapon>();
    inventory.weaponOrder.emplace_back(knife);
    root = &w.make("Monster");
    root->setActive(false);
    root->setTag("NPC");
    root->transform().setPosition({0, 0, 5});
    // Turned half round to look back along z at the player.
    root->transform().setEulerAngles({0, 180, 0});
    anim = &root->addComponent<Animation>();
    // No clip starts by itself, so one found playing was started by the code under test.
    anim->playAutomatically = false;
    for (const char* s : {"idle", "gshot", "die", "standup", "crawling"}) {
      anim->addClip(swingClip(s, "", 0.5f, 5.0f));
    }
    root->addComponent<NavMeshAgent>();
    root->addComponent<AudioSource>().playOnAwake = false;
    npc = &root->addComponent<NpcController>();
    npc->huntPlayer = false;
    npc->playerObj = playerObject;
    w.make("Attack", root).addComponent<NpcAttack>();
    if (ragdoll) {
      // The chest spans heights 0.9 to 1.5 and the legs 0 to 0.5. That leaves 0.4 m to drop
      // through, and the collapse test asks for more than 0.2.
      bone("Chest", {0, 1.2f, 0}, {0.5f, 0.6f, 0.3f});
      bone("Head", {0, 1.75f, 0}, {0.25f, 0.25f, 0.25f}).damageMultiplier = 2.5f;
      // A gap under the chest, which the animated pose holds and a limp body does not.
      bone("Legs", {0, 0.25f, 0}, {0.4f, 0.5f, 0.3f}).damageMultiplier = 0.5f;
      GameObject& gunHand = w.make("GunHand", root);
      gunHand.transform().setLocalPosition({0.3f, 1.1f, 0.3f});
      gun = &w.make("Pistol", &gunHand);
      GameObject& pickup = w.make("PistolPickup");
      pickup.addComponent<BoxCollider>().setSize({0.2f, 0.15f, 0.05f});
      pickup.addComponent<RigidBody>();
      pickup.addComponent<WeaponPickup>().weaponNumber = 2;
      // Kept inactive as a template; the dropped gun is an active copy of it.
      pickup.setActive(false);
      damage = &root->addComponent<CharacterDamage>();
      damage->gunObj = &gun->transform();
      damage->gunItem = &pickup;
    } else {
      root->addComponent<CapsuleCollider>().setCenter({0, 1, 0});
      root->addComponent<RigidBody>().setKinematic(true);
      damage = &root->addComponent<CharacterDamage>();
    }
    // With 100 hit points, a number of points is also a percentage.
    damage->initialHitPoints = 100;
    // Slow motion on a kill is a random draw, so it is off unless a test asks for it.
    damage->sloMoKillChance = 0;
    if (setUp) setUp(*damage);
    root->setActive(true);
    w.frames(2);
  }
  LocationDamage& bone(const char* name, Vec3 at, Vec3 size) {
    GameObject& b = w.make(name, root);
    b.setLayer(13);
    b.transform().setLocalPosition(at);
    b.addComponent<BoxCollider>().setSize(size);
    b.addComponent<RigidBody>().setMass(10);
    auto& part = b.addComponent<LocationDamage>();
    part.AIComponent = npc;
    parts.push_back(&part);
    return part;
  }
  // The player is filled in as attacker when the hit is the player's and no other is named; an NPC
  // hit without one passes null. The position {0, 1.5, 0} is what tests later look for in
  // `attackerPos2`.
  void hit(float amount, bool byPlayer = true, bool explosion = false, Transform* attacker = nullptr) {
    if (!attacker && byPlayer) attacker = &playerObject->transform();
    damage->ApplyDamage(amount, {0, 0, 1}, {0, 1.5f, 0}, attacker, byPlayer, explosion, nullptr, 0);
  }
};

TEST(CharacterDamage, ABadlyHurtCharacterTurnsOnItsAttacker) {
  struct Case {
    const char* what;
    float before;  // hit points before the hit, of 100
    // Runs on the finished, active character, unlike the constructor's `setUp`, so it can change
    // the controller's live state.
    std::function<void(Character&)> setUp;
    bool byPlayer, explosion;
    bool retaliates;
  };
  // Each hit takes 5 points: from 70 to 65 the character stays calm, from 60 to 55 it turns on the
  // player. The other rows start at 60 as well, so what holds it back there is the one condition
  // they change.
  const Case cases[] = {
      {"at 70 %, shot by the player", 70, {}, true, false, false},
      {"at 60 %, shot by the player", 60, {}, true, false, true},
      {"at 60 %, ignoring friendly fire", 60, [](Character& c) { c.npc->ignoreFriendlyFire = true; }, true, false, false},
      {"at 60 %, already hunting the player", 60, [](Character& c) { c.npc->huntPlayer = true; }, true, false, false},
      {"at 60 %, already damaged", 60, [](Character& c) { c.npc->damaged = true; }, true, false, false},
      {"at 60 %, an explosion", 60, {}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Character ch(false);
    ch.damage->hitPoints = c.before;
    const bool damagedBefore = ch.npc->damaged;
    if (c.setUp) c.setUp(ch);
    ch.hit(5, c.byPlayer, c.explosion);
    EXPECT_EQ(ch.npc->playerAttacked, c.retaliates);
    if (c.retaliates) {
      EXPECT_TRUE(ch.npc->damaged);
      EXPECT_EQ(ch.npc->target.get(), ch.playerObject);
      // Against the player the aim height is a quarter of the capsule's height; against another
      // NPC, further down, it is that NPC's own `eyeHeight`.
      EXPECT_FLOAT_EQ(ch.npc->targetEyeHeight, ch.capsule->height() * 0.25f);
    } else if (!damagedBefore && !c.setUp) {
      EXPECT_FALSE(ch.npc->damaged);
    }
  }
  // Another character: one of another faction is taken on, one of the same is not.
  for (int faction : {1, 2}) {
    // The rig never sets the character's own faction, so this relies on its default being 2.
    Character ch(false);
    GameObject& other = ch.w.make("Soldier");
    auto& otherNpc = other.addComponent<NpcController>();
    otherNpc.factionNumber = faction;
    otherNpc.eyeHeight = 1.7f;
    ch.w.frame();
    ch.damage->hitPoints = 50;
    ch.hit(5, false, false, &other.transform());
    EXPECT_EQ(ch.npc->damaged, faction == 1);
    EXPECT_EQ(ch.npc->target.get(), faction == 1 ? &other : nullptr);
    if (faction == 1) {
      EXPECT_EQ(ch.npc->targetNpc.get(), &otherNpc);
      EXPECT_FLOAT_EQ(ch.npc->targetEyeHeight, 1.7f);
    }
  }
}

TEST(CharacterDamage, HitsTakeHitPointsAndPlayTheFlinchUnlessAMachine) {
  for (bool mech : {false, true}) {
    Character ch(false);
    ch.npc->mech = mech;
    ch.hit(30);
    EXPECT_FLOAT_EQ(ch.damage->hitPoints, 70);
    EXPECT_EQ(ch.anim->isPlaying("gshot"), !mech);
    EXPECT_NEAR(ch.npc->attackedTime, ch.w->time().time, 1e-4);
    EXPECT_EQ(ch.damage->attackerPos2, Vec3(0, 1.5f, 0));
  }
}

TEST(CharacterDamage, AMeleeHitFromBehindIsSlowMotionUnlessItKills) {
  Character ch(false);
  ch.npc->playerIsBehind = true;
  ch.knife->meleeActive = true;
  ch.hit(40);
  // The slow-motion stab replaces the damage: all 100 points are still there.
  EXPECT_FLOAT_EQ(ch.damage->hitPoints, 100);
  EXPECT_EQ(ch.player->bulletTimes, std::vector<float>{0.9f});
  ch.damage->sloMoBackstab = false;
  ch.hit(40);
  EXPECT_EQ(ch.player->bulletTimes.size(), 1u);
  // The second stab took nothing either, with `sloMoBackstab` off: 100 - 100 gives exactly 0 here,
  // where a counted 40 would have left -40.
  ch.hit(100);
  EXPECT_FLOAT_EQ(ch.damage->hitPoints, 0);
  // Not in a melee attack: an ordinary hit.
  Character other(false);
  other.npc->playerIsBehind = true;
  other.hit(40);
  EXPECT_FLOAT_EQ(other.damage->hitPoints, 60);
}

TEST(CharacterDamage, AHitDuringTheFallOrAfterDeathChangesNothing) {
  Character ch(false);
  ch.damage->fall = true;
  ch.hit(30);
  EXPECT_FLOAT_EQ(ch.damage->hitPoints, 100);
  // An ignored hit does not even record where it came from.
  EXPECT_EQ(ch.damage->attackerPos2, Vec3(0));
  ch.damage->fall = false;
  // Kills with 100 - 150 = -50 and records its position; the hit from {9, 9, 9} that follows must
  // not overwrite it.
  ch.hit(150);
  ch.damage->ApplyDamage(10, {1, 0, 0}, {9, 9, 9}, nullptr, true, false, nullptr, 0);
  EXPECT_EQ(ch.damage->attackerPos2, Vec3(0, 1.5f, 0));
  // No hit points from the start: every hit is ignored.
  Character none(false, [](CharacterDamage& d) { d.initialHitPoints = 0; });
  none.hit(10);
  EXPECT_FALSE(none.npc->playerAttacked);
  EXPECT_TRUE(none.npc->enabled());
}

TEST(CharacterDamage, BulletTimeOnDeathByChanceAndOnlyForThePlayersKills) {
  struct Case {
    const char* what;
    bool ragdoll, byPlayer;
    float deathChance, killChance;
    std::vector<float> bulletTimes;
  };
  // Chances are 0 or 1, so no draw depends on the seed. The two values tell the sources apart: 0.9
  // comes from `sloMoDeathChance` and needs a kill by the player, 1.0 comes from
  // `sloMoKillChance`, which a rag doll draws whoever killed it.
  const Case cases[] = {
      {"player kill, death chance 1", false, true, 1, 0, {0.9f}},
      {"NPC kill, death chance 1", false, false, 1, 0, {}},
      {"one body without a death sound: no kill draw", false, true, 0, 1, {}},
      {"rag doll, both chances, by the player", true, true, 1, 1, {0.9f, 1.0f}},
      {"rag doll, kill chance only, by an NPC", true, false, 1, 1, {1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Character ch(c.ragdoll, [&](CharacterDamage& d) {
      d.sloMoDeathChance = c.deathChance;
      d.sloMoKillChance = c.killChance;
    });
    ch.hit(500, c.byPlayer);
    EXPECT_EQ(ch.player->bulletTimes, c.bulletTimes);
  }
}

TEST(CharacterDamage, AnAnimatedDeathNeedsItsSoundWhichComesATenthLaterAtTheTimeScale) {
  Character quiet(false);
  quiet.hit(500);
  EXPECT_FALSE(quiet.anim->isPlaying("die"));
  // Without a death sound the controller is still switched off, but the death clip is not played
  // and the attack component stays enabled.
  EXPECT_TRUE(quiet.w->find("Attack")->getComponent<NpcAttack>()->enabled());
  EXPECT_FALSE(quiet.npc->enabled());

  auto scream = clip("death scream");
  Character ch(false, [&](CharacterDamage& d) { d.dieSound = scream; });
  ch.w->time().timeScale = 0.35f;
  ch.hit(500);
  EXPECT_TRUE(ch.anim->isPlaying("die"));
  EXPECT_FALSE(ch.w->find("Attack")->getComponent<NpcAttack>()->enabled());
  EXPECT_FALSE(ch.npc->enabled());
  // At time scale 0.35 a tenth of a second of game time takes 0.1 / 0.35, about 0.286 s. This run
  // stops at about 0.236 s, before the sound, and the next one reaches about 0.336 s, after it.
  ch.w.runFor(0.1 / 0.35 - 0.05);
  EXPECT_EQ(ch.audio().count("death scream", AudioEvent::Play), 0u);
  ch.w.runFor(0.1);
  const auto played = ch.audio().entriesFor("death scream", AudioEvent::Play);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_FLOAT_EQ(played[0].pitch, 0.35f);
  // A blend of 0 plays the sound without a position in the world, equally loud at any distance.
  EXPECT_FLOAT_EQ(played[0].spatialBlend, 0.0f);
  EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
  // The character stays where it fell.
  EXPECT_NE(ch.w->find("Monster"), nullptr);
}

TEST(CharacterDamage, ARagDollIsAnimatedWhileAliveAndFallsUnderPhysicsWithItsGunDropped) {
  // A negative stay time keeps the dropped gun for good; 2 removes it within the 2.5 s that the
  // two runs below add up to.
  for (float stay : {-1.0f, 2.0f}) {
    SCOPED_TRACE(stay);
    Character ch(true, [&](CharacterDamage& d) { d.gunStayTime = stay; });
    ASSERT_EQ(ch.damage->bodies.size(), 3u);
    // `ragdollState` is true while the bones are held by the animation and turns false when
    // physics takes over. Death sets `ragdollActive` at once, and the switch itself is seen a
    // frame later.
    EXPECT_TRUE(ch.damage->ragdollState);
    for (auto& b : ch.damage->bodies) EXPECT_TRUE(b->isKinematic());
    EXPECT_TRUE(ch.anim->isPlaying("idle"));
    const float chestBefore = ch.w->find("Chest")->transform().position().y;

    ch.hit(500);
    EXPECT_TRUE(ch.damage->ragdollActive);
    EXPECT_FALSE(ch.npc->enabled());
    ch.w.frame();
    EXPECT_FALSE(ch.damage->ragdollState);
    for (auto& b : ch.damage->bodies) EXPECT_FALSE(b->isKinematic());
    EXPECT_FALSE(ch.gun->activeSelf());
    ASSERT_TRUE(ch.damage->gunInst);
    GameObject& dropped = *ch.damage->gunInst;
    EXPECT_TRUE(dropped.activeInHierarchy());
    // The copy starts 0.35 m ahead of the hand.
    const Vec3 ahead = ch.gun->transform().position() + ch.root->transform().forward() * 0.35f;
    EXPECT_NEAR(glm::distance(dropped.transform().position(), ahead), 0.0f, 0.02f);

    ch.w.runFor(1.5);
    EXPECT_LT(ch.w->find("Chest")->transform().position().y, chestBefore - 0.2f) << "it collapsed";
    ch.w.runFor(1.0);
    EXPECT_EQ(bool(ch.damage->gunInst), stay < 0) << "the dropped gun stays unless told";
  }
}

TEST(CharacterDamage, DeathsLeaveTheRegistryAndCountForTheWaveManager) {
  for (bool mafia : {true, false}) {
    Character ch(false, [&](CharacterDamage& d) { d.mafia = mafia; });
    GameObject& waves = ch.w.make("Waves");
    auto& manager = waves.addComponent<WaveManager>();
    auto& spawner = ch.w.make("Spawner").addComponent<NpcSpawner>();
    // The links between spawner, wave manager and NPC are set by hand, in both directions, because
    // the death has to find its way from the NPC to the spawner's list and the manager's counters.
    spawner.waveManager = &manager;
    spawner.spawnedNpcs.emplace_back(ch.npc);
    ch.npc->spawned = true;
    ch.npc->spawner = &spawner;
    auto* registry = ch.w->find("NPC Manager")->getComponent<NpcRegistry>();
    ch.w.frame();
    // Confirms that the NPC was registered, so that the empty list after the kill means it was
    // removed.
    ASSERT_EQ(registry->npcs().size(), 1u);
    ch.hit(500);
    EXPECT_TRUE(registry->npcs().empty());
    EXPECT_TRUE(spawner.spawnedNpcs.empty());
    // `mafia` picks the counter: a kill raises `killedCount` or `killedcops`, not both.
    EXPECT_EQ(manager.killedCount, mafia ? 1 : 0);
    EXPECT_EQ(manager.killedcops, mafia ? 0 : 1);
  }
}

// The dead body the character is replaced by: a chest and a leg with their own bodies.
GameObject& corpseTemplate(test::WorldRig& r) {
  // The body names matter: a shot pushes the one called "Chest", and the test finds both bodies by
  // name.
  GameObject& t = r.w.make("MonsterCorpse");
  for (const char* name : {"Chest", "Leg"}) {
    GameObject& b = r.w.make(name, &t);
    b.transform().setLocalPosition({0, std::string(name) == "Chest" ? 1.2f : 0.5f, 0});
    b.addComponent<BoxCollider>().setSize({0.4f, 0.4f, 0.3f});
    b.addComponent<RigidBody>().setMass(5);
  }
  t.setActive(false);
  return t;
}

TEST(CharacterDamage, AReplacementBodyTakesThePoseAndIsPushedAwayFromTheAttacker) {
  struct Case {
    const char* what;
    bool explosion;
  };
  for (const Case& c : {Case{"shot", false}, Case{"blown up", true}}) {
    SCOPED_TRACE(c.what);
    Character ch(false);
    GameObject& tpl = corpseTemplate(ch);
    ch.damage->deadReplacement = &tpl.transform();
    // The character is destroyed during the next frame, so its position is compared before that
    // and its removal is seen through this reference.
    Ref<GameObject> alive(ch.root);
    // The attacker stands at the origin; the ray along z finds no body on layer 13.
    ch.damage->ApplyDamage(500, {0, 0, 1}, {0, 1.5f, 0}, &ch.playerObject->transform(), true,
                           c.explosion, nullptr, 0);
    ASSERT_TRUE(ch.damage->dead);
    GameObject& corpse = ch.damage->dead->gameObject();
    EXPECT_NEAR(glm::distance(corpse.transform().position(), ch.root->transform().position()), 0, 1e-4f);
    ch.w.frame();
    EXPECT_FALSE(alive) << "the character is gone";
    // Gives the push time to show in the velocities. Gravity acts along y, so z shows the push
    // alone.
    ch.w.runFor(0.1);
    const Vec3 chest = corpse.transform().find("Chest")->gameObject().getComponent<RigidBody>()->velocity();
    const Vec3 leg = corpse.transform().find("Leg")->gameObject().getComponent<RigidBody>()->velocity();
    EXPECT_GT(chest.z, 0.5f) << "away from the attacker";
    if (c.explosion) {
      EXPECT_GT(leg.z, 0.5f) << "a blast pushes every body";
    } else {
      EXPECT_LT(std::abs(leg.z), 0.2f) << "a shot pushes the chest only";
    }
  }
}

TEST(CharacterDamage, TheKnockDownIgnoresHitsWhileFallingThenStandsOrCrawls) {
  bool stood = false, crawled = false;
  // How the knock-down ends is random, so seeds are tried until both endings have come up, eight
  // at most; the check after the loop fails if one never did.
  for (uint64_t seed = 1; seed <= 8 && !(stood && crawled); ++seed) {
    Character ch(false);
    ch.w->random().setSeed(seed);
    // The sequence runs up to its first wait inside this call, so its flags and the clip can be
    // checked without a frame.
    ch.damage->startSequence(ch.damage->up());
    EXPECT_TRUE(ch.damage->down);
    EXPECT_TRUE(ch.damage->fall);
    EXPECT_TRUE(ch.anim->isPlaying("die"));
    ch.hit(30);
    EXPECT_FLOAT_EQ(ch.damage->hitPoints, 100) << "hits are ignored during the fall";
    ch.w.runFor(1.35);
    EXPECT_FALSE(ch.damage->fall);
    // Once the fall is over the animation is off while the character lies there, and hits count
    // again.
    EXPECT_FALSE(ch.anim->enabled());
    ch.hit(30);
    EXPECT_FLOAT_EQ(ch.damage->hitPoints, 70);
    ch.w.runFor(10.0);
    EXPECT_TRUE(ch.anim->enabled());
    if (ch.damage->crawling) {
      crawled = true;
      EXPECT_TRUE(ch.anim->isPlaying("crawling"));
      EXPECT_FALSE(ch.damage->down);
    } else {
      stood = true;
      EXPECT_TRUE(ch.anim->isPlaying("standup"));
      // `down` outlasts the start of the stand-up clip and is cleared within this time; a crawling
      // character has it cleared already.
      ch.w.runFor(1.4);
      EXPECT_FALSE(ch.damage->down);
    }
  }
  EXPECT_TRUE(stood && crawled) << "both endings come up";
  // Told to die meanwhile, it stays down.
  Character ch(false);
  ch.damage->startSequence(ch.damage->up());
  ch.damage->die = true;
  // Longer than the 11.35 s after which the characters above were up or crawling, so staying down
  // is due to `die`.
  ch.w.runFor(12.0);
  EXPECT_TRUE(ch.damage->down);
  EXPECT_FALSE(ch.anim->enabled());
}

TEST(CharacterDamage, TheJumpWindowLastsThreeSecondsAndMayStartBulletTime) {
  Character ch(false, [](CharacterDamage& d) { d.sloMoKillChance = 1; });
  ch.damage->startSequence(ch.damage->jumping());
  EXPECT_TRUE(ch.damage->jumping1);
  // With the kill chance at 1 the draw is certain, and it is made as soon as the sequence starts.
  EXPECT_EQ(ch.player->bulletTimes, std::vector<float>{1.0f});
  ch.w.runFor(2.9);
  EXPECT_TRUE(ch.damage->jumping1);
  // Brings the total to 3.1 s, just past the three-second window.
  ch.w.runFor(0.2);
  EXPECT_FALSE(ch.damage->jumping1);
}

TEST(CharacterDamage, CopyTransformsRecurseMatchesChildrenByName) {
  test::TestWorld w;
  GameObject& a = w.make("A");
  a.transform().setPosition({1, 2, 3});
  GameObject& arm = w.make("Arm", &a);
  arm.transform().setLocalPosition({0.5f, 0, 0});
  arm.transform().setLocalEulerAngles({0, 0, 40});
  GameObject& b = w.make("B");
  GameObject& barm = w.make("Arm", &b);
  // Has no counterpart under A, so it keeps its local offset and only moves along with its parent:
  // (1, 2, 3) with -1 on z gives (1, 2, 2).
  GameObject& tail = w.make("Tail", &b);
  tail.transform().setLocalPosition({0, 0, -1});
  CharacterDamage::CopyTransformsRecurse(a.transform(), b.transform());
  EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(1, 2, 3)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(barm.transform().position(), arm.transform().position()), 0, 1e-5f);
  EXPECT_NEAR(barm.transform().eulerAngles().z, 40, 1e-3f);
  EXPECT_NEAR(glm::distance(tail.transform().position(), Vec3(1, 2, 2)), 0, 1e-5f);
}

TEST(LocationDamage, ThePlayersHitsAreScaledByThePartAndReachTheCharacter) {
  struct Case {
    const char* part;
    bool byPlayer;
    float reaches;
  };
  // The part's multiplier applies to the player's hits only. A 20 point hit on the head becomes 20
  // * 2.5 = 50 from the player but stays 20 from an NPC; on the legs it is 20 * 0.5 = 10.
  const Case cases[] = {{"Head", true, 50}, {"Head", false, 20}, {"Legs", true, 10}, {"Chest", true, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + (c.byPlayer ? " by the player" : " by an NPC"));
    Character ch(true);
    auto* part = ch.w->find(c.part)->getComponent<LocationDamage>();
    EXPECT_EQ(part->thisRigidBody.get(), part->getComponent<RigidBody>());
    part->ApplyDamage(20, {0, 0, 1}, {0, 1.5f, 0}, nullptr, c.byPlayer, false);
    EXPECT_FLOAT_EQ(ch.damage->hitPoints, 100 - c.reaches);
  }
}

TEST(LocationDamage, APartWithoutItsCharacterLogsAndChangesNothing) {
  Character ch(true);
  LocationDamage* head = ch.parts[1];
  // The character is reached through this reference alone, so clearing it cuts the part off.
  head->AIComponent = nullptr;
  head->ApplyDamage(20, {0, 0, 1}, {0, 0, 0}, nullptr, true, false);
  EXPECT_TRUE(Log::contains(
      "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI "
      "script component, please set reference in inspector."));
  EXPECT_FLOAT_EQ(ch.damage->hitPoints, 100);
}

TEST(LocationDamage, TheHitReactionFlinchesPausesThePartAndScreamsOnce) {
  Character ch(true);
  GameObject& scream = ch.w.make("Scream");
  scream.setActive(false);
  LocationDamage* chest = ch.parts[0];
  LocationDamage* head = ch.parts[1];
  head->brian = true;
  chest->scream = &scream;
  // Without `brian`: only the scream, once.
  chest->hitbrian();
  EXPECT_TRUE(scream.activeSelf());
  EXPECT_TRUE(chest->getComponent<Collider>()->enabled());
  // Switched off by hand, so that the next call would show if it turned the scream on again.
  scream.setActive(false);
  chest->hitbrian();
  EXPECT_FALSE(scream.activeSelf());
  // Active anew, the part screams again.
  chest->gameObject().setActive(false);
  chest->gameObject().setActive(true);
  chest->hitbrian();
  EXPECT_TRUE(scream.activeSelf());

  head->hitbrian();
  EXPECT_TRUE(ch.anim->isPlaying("gshot"));
  auto* collider = head->getComponent<Collider>();
  EXPECT_FALSE(collider->enabled());
  // The part's collider stays off for three seconds: still off at 2.9, back on at 3.1.
  ch.w.runFor(2.9);
  EXPECT_FALSE(collider->enabled());
  ch.w.runFor(0.2);
  EXPECT_TRUE(collider->enabled());
}

TEST(LocationDamage, ALivingPartStopsCollidingWithADeadCharactersPartAtFirstContact) {
  // A part of another character falls onto a living soldier (its bones kinematic).
  auto chestOf = [](Character& c) { return c.w->find("Chest"); };
  for (bool fallenIsDead : {false, true}) {
    SCOPED_TRACE(fallenIsDead ? "the falling one is dead" : "both alive");
    Character standing(true);
    GameObject* below = chestOf(standing);
    GameObject& other = standing.w.make("Corpse");
    other.setLayer(13);
    // Its centre starts at 1.2 + 1.2 = 2.4 m, clear of the head's top at 1.875 m, so the first
    // contact comes from the fall.
    other.transform().setPosition(below->transform().position() + Vec3(0, 1.2f, 0));
    other.addComponent<BoxCollider>().setSize({0.45f, 0.3f, 0.28f});
    other.addComponent<RigidBody>().setMass(10);
    auto& otherNpc = standing.w.make("CorpseNpc").addComponent<NpcController>();
    auto& part = other.addComponent<LocationDamage>();
    part.AIComponent = &otherNpc;
    standing.w.frame();
    // A disabled controller is what marks the character as dead. It is switched off after a frame,
    // so the part has already started, and before the two bodies touch.
    if (fallenIsDead) otherNpc.setEnabled(false);
    standing.w.runFor(1.5);
    // The box is 0.3 m high, so its underside lies 0.15 m below its centre. That is near 0 on the
    // floor and above the chest's top of 1.5 m when the living body holds it.
    const float bottom = other.transform().position().y - 0.15f;
    if (fallenIsDead) {
      EXPECT_LT(bottom, 0.05f) << "it fell through the living body to the floor";
    } else {
      EXPECT_GT(bottom, 1.5f) << "it rests on the living body";
    }
  }
}

}  // namespace
}  // namespace ah
