/*
 * Builds small scenes as JSON, loads them into a TestWorld, steps them by frames or seconds and
 * reads back what the components did. The two builders below supply the floor, registry, player
 * and characters, and load() hands the finished list to the world. Damage is observed from the
 * receiving end: the three Hit components implement the kit's receiver interfaces and store what
 * they were called with, so a blow can be checked without real health. Scenes name those
 * components by type, so their registration has to stay alongside them. Distances and times are
 * chosen together, so changing one usually means working out the other again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "kits/fps/BodyRemover.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/ExplosiveObject.h"
#include "kits/fps/NpcAttack.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/NpcSpawner.h"
#include "kits/fps/StuckProjectile.h"
#include "kits/fps/WaveManager.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using nlohmann::json;

// Takes hits and remembers them.
class HitPlayer : public Behaviour, public PlayerDamageReceiver {
  AH_COMPONENT(HitPlayer, Behaviour)

 public:
  // One entry per call, in order, so a test can check the count as well as the content. The
  // attacker is a raw pointer that is compared by address, which needs no living object behind it.
  struct Hit {
    float damage;
    Transform* attacker;
    bool melee;
  };
  std::vector<Hit> hits;
  // Counts blows this object's owner landed on others, not blows it took. The arrow test reads it
  // on the shooter.
  int landed = 0;
  void ApplyDamage(float damage, Transform* attacker, bool melee) override { hits.push_back({damage, attacker, melee}); }
  void UpdateHitTime() override { ++landed; }
};
// No field is exposed to scenes, so a scene can give the type but no settings. The tests read the
// members directly.
void HitPlayer::reflect(TypeBuilder<HitPlayer>&) {}
AH_REGISTER_COMPONENT(HitPlayer);

// Adds damage up instead of keeping the last value, so a blow delivered twice would show as double
// and fail an equality check.
class HitProp : public Behaviour, public BreakableDamageReceiver {
  AH_COMPONENT(HitProp, Behaviour)

 public:
  float taken = 0;
  void ApplyDamage(float damage) override { taken += damage; }
};
void HitProp::reflect(TypeBuilder<HitProp>&) {}
AH_REGISTER_COMPONENT(HitProp);

// Damage accumulates over calls, while the explosion flag and origin hold the latest call. The
// remaining arguments are dropped.
class HitCharacter : public Behaviour, public CharacterDamageReceiver {
  AH_COMPONENT(HitCharacter, Behaviour)

 public:
  float taken = 0;
  bool explosion = false;
  Vec3 from{0};
  void ApplyDamage(float damage, Vec3, Vec3 attackerPos, Transform*, bool, bool isExplosion, RigidBody*, float) override {
    taken += damage;
    explosion = isExplosion;
    from = attackerPos;
  }
};
void HitCharacter::reflect(TypeBuilder<HitCharacter>&) {}
AH_REGISTER_COMPONENT(HitCharacter);

// Leaves height out, so an agent standing slightly above the floor is not counted as off its goal.
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The slab is 0.5 thick and centred at -0.25, so with a unit box its top lies at y = 0 and it
// reaches 15 m from the centre along x and z. That is why feet are placed at height 0 and wall and
// waypoint positions stay inside 15.
json floorAndPlayer(const Vec3& playerAt) {
  return json::array(
      {{{"name", "Floor"}, {"position", {0, -0.25, 0}}, {"scale", {30, 0.5, 30}},
        {"components", {{{"type", "BoxCollider"}}, {{"type", "NavMeshGeometry"}}}}},
       {{"name", "NPC Manager"}, {"components", {{{"type", "NpcRegistry"}}}}},
       {{"name", "Player"}, {"tag", "Player"}, {"layer", 8}, {"position", {playerAt.x, playerAt.y, playerAt.z}},
        {"components", {{{"type", "CharacterMover"}, {"center", {0, 1, 0}}, {"radius", 0.4}}, {{"type", "HitPlayer"}}}}}});
}

// The defaults come first and the caller's settings are merged over them, so a key given twice
// takes the caller's value. The controller settings must be a JSON object, since update() throws
// on other kinds; a caller with nothing to set passes json::object(). A null attack leaves
// NpcAttack out altogether, which gives a character that can hunt but has no attack component.
json npcObject(const char* name, const Vec3& at, const json& controller, const json& attack = nullptr) {
  json comps = {{{"type", "NavMeshAgent"}, {"radius", 0.4}},
                {{"type", "RigidBody"}, {"isKinematic", true}},
                {{"type", "CapsuleCollider"}, {"center", {0, 1, 0}}, {"radius", 0.4}}};
  json c = {{"type", "NpcController"}};
  c.update(controller);
  comps.push_back(c);
  if (!attack.is_null()) {
    json a = {{"type", "NpcAttack"}};
    a.update(attack);
    comps.push_back(a);
  }
  return {{"name", name}, {"layer", 13}, {"position", {at.x, at.y, at.z}}, {"components", comps}};
}

// Uses EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
// The result is handed back so that the caller's ASSERT_TRUE ends the test before it looks up
// objects that were never made.
bool load(test::TestWorld& w, const json& objects) {
  const bool ok = w.loadSceneText(json{{"objects", objects}}.dump());
  EXPECT_TRUE(ok) << w.lastError();
  return ok;
}

// Shooter at z = -6, player at 0 and the crate midway at z = -3, all within the range of 10.
// Hunting is off, and the shot is made by calling Attack() directly, so the layer of the crate is
// the one thing that differs between cases.
TEST(NpcAttack, HitsTheFirstSolidThingPastLayersTwentyAndEleven) {
  struct Case {
    const char* what;
    int blockerLayer;  // -1: nothing in between
    bool playerHit;
  };
  const Case cases[] = {{"clear line", -1, true}, {"layer 20 looked through", 20, true},
                        {"layer 11 looked through", 11, true}, {"a prop on layer 0 takes it", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestWorld w;
    json objects = floorAndPlayer({0, 0, 0});
    objects.push_back(npcObject("Shooter", {0, 0, -6}, {{"huntPlayer", false}},
                                {{"melee", false}, {"range", 10.0}, {"damage", 7.0}}));
    if (c.blockerLayer >= 0) {
      objects.push_back({{"name", "Crate"}, {"layer", c.blockerLayer}, {"position", {0, 1.4, -3}},
                         {"components", {{{"type", "BoxCollider"}}, {{"type", "HitProp"}}}}});
    }
    ASSERT_TRUE(load(w, objects));
    w.frames(2);
    GameObject* shooter = w->find("Shooter");
    auto* attack = shooter->getComponent<NpcAttack>();
    ASSERT_TRUE(attack->Attack(*w->find("Player")));
    // The second call comes in the same frame, so the interval cannot have passed. The hit count
    // below would also give away a second shot.
    EXPECT_FALSE(attack->Attack(*w->find("Player"))) << "once per interval";
    auto& hits = w->find("Player")->getComponent<HitPlayer>()->hits;
    // Has to be an ASSERT, as hits[0] is read next and would be out of bounds on an empty list.
    ASSERT_EQ(hits.size(), c.playerHit ? 1u : 0u);
    if (c.playerHit) {
      EXPECT_FLOAT_EQ(hits[0].damage, 7.0f);
      EXPECT_EQ(hits[0].attacker, &shooter->transform()) << "the attacker is the character, so it can be blocked";
      EXPECT_FALSE(hits[0].melee);
    }
    // The damage must move to the crate, not vanish: the player's list is empty and the prop holds
    // the full 7.
    if (c.blockerLayer == 0) {
      EXPECT_FLOAT_EQ(w->find("Crate")->getComponent<HitProp>()->taken, 7.0f);
    }
  }
}

// The two start 12 m apart and the reach is 1.5, so about 10.5 m has to be walked, roughly 3.5 s
// at 3 m/s. The loop allows 480 frames, 8 s at 60 a second, and stops at the first blow.
TEST(NpcController, AHostileCharacterSeesChasesAndStrikesThePlayer) {
  test::TestWorld w;
  json objects = floorAndPlayer({0, 0, 6});
  objects.push_back(npcObject("Brute", {0, 0, -6}, {{"walkSpeed", 3.0}},
                              {{"melee", true}, {"range", 1.5}, {"damage", 12.0}, {"attackInterval", 1.0}}));
  ASSERT_TRUE(load(w, objects));
  auto* npc = w->find("Brute")->getComponent<NpcController>();
  // A reference, so blows recorded in later frames are visible through it without another lookup.
  auto& hits = w->find("Player")->getComponent<HitPlayer>()->hits;
  for (int i = 0; i < 60 * 8 && hits.empty(); ++i) {
    w.frame();
  }
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(npc->targetVisible);
  EXPECT_TRUE(hits[0].melee);
  EXPECT_EQ(hits[0].attacker, &npc->transform());
  // Allows 0.1 over the reach of 1.5, for movement between the decision to strike and this
  // reading.
  EXPECT_LT(npc->distanceToPlayer(), 1.6f);
  // Still at it, a blow a second (on its 0.3 s steps).
  w.runFor(2.5);
  // An interval of 1.0 checked in 0.3 s steps comes due at 1.2, so blows fall at about 0, 1.2 and
  // 2.4, which makes three inside the 2.5 s.
  EXPECT_GE(hits.size(), 3u);
}

// The player is 10 m off and the range is 12, so the character can fire from where it starts. The
// muzzleFlash setting is a path from the scene root, so it has to match both the character's name
// and the child's name given below.
TEST(NpcController, AShooterStandsAndFiresWithAMuzzleFlash) {
  test::TestWorld w;
  json objects = floorAndPlayer({0, 0, 4});
  json npc = npcObject("Gunman", {0, 0, -6}, json::object(),
                       {{"melee", false}, {"range", 12.0}, {"damage", 5.0}, {"attackInterval", 0.9}, {"muzzleFlash", "Gunman/Flash"}});
  // Spelling out json::array keeps a list of one child an array, instead of leaving it to how
  // nested braces are read.
  npc["children"] = json::array({{{"name", "Flash"}, {"position", {0.3, 1.4, 0.5}},
                                  {"components", {{{"type", "MeshRenderer"}, {"mesh", "primitive:sphere"}}}}}});
  objects.push_back(npc);
  ASSERT_TRUE(load(w, objects));
  auto* ctrl = w->find("Gunman")->getComponent<NpcController>();
  auto* flash = w->findPath("Gunman/Flash")->getComponent<MeshRenderer>();
  auto& hits = w->find("Player")->getComponent<HitPlayer>()->hits;
  // Leaves the loop in the very frame of the first hit. The flash is checked straight after, and
  // it is gone within 0.2 s, so extra frames here would miss it.
  for (int i = 0; i < 120 && hits.empty(); ++i) w.frame();
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(ctrl->routine(), NpcController::Routine::Shoot);
  EXPECT_TRUE(flash->enabled()) << "the flash shows as it fires";
  w.runFor(0.2);
  EXPECT_FALSE(flash->enabled()) << "and goes";
  const Vec3 at = ctrl->transform().position();
  w.runFor(2.0);
  EXPECT_LT(glm::distance(at, ctrl->transform().position()), 0.05f) << "it stands to shoot";
  // With 0.9 s between shots, firings at about 0, 0.9 and 1.8 fit in the 2.2 s run since the
  // first.
  EXPECT_GE(hits.size(), 3u);
  EXPECT_FALSE(hits[0].melee);
}

// The character looks along +z with yaw 0 and the player stands at z = -3, so the turn is a full
// half circle, the longest there is.
TEST(NpcController, TurnsToThePlayerOnAnOrderSmoothly) {
  test::TestWorld w;
  json objects = floorAndPlayer({0, 0, -3});  // behind it
  objects.push_back(npcObject("Friend", {0, 0, 0}, {{"factionNumber", 1}, {"followOnUse", true}, {"followDistance", 10.0}}));
  ASSERT_TRUE(load(w, objects));
  w.frame();
  auto* ctrl = w->find("Friend")->getComponent<NpcController>();
  ctrl->FollowOrStay();
  EXPECT_TRUE(ctrl->turning);
  std::vector<float> yaws;
  for (int i = 0; i < 60; ++i) {
    w.frame();
    // remainder() folds the yaw into -180..180 and abs() drops the side, so turning left or right
    // reads the same: 190 becomes -170, then 170. Without the fold, a step across 360 would look
    // like a huge jump in the check between frames.
    yaws.push_back(std::abs(std::remainder(ctrl->transform().eulerAngles().y, 360.0f)));
  }
  // From facing away (0) round to the player (180), a little each frame.
  EXPECT_GT(yaws.back(), 175.0f);
  // Catches a snap in the first frame, which the loop below cannot see because it compares
  // recorded frames with each other.
  EXPECT_LT(yaws.front(), 60.0f);
  for (size_t i = 1; i < yaws.size(); ++i) EXPECT_LT(std::abs(yaws[i] - yaws[i - 1]), 45.0f) << i;
  // One second went by in the loop, so this makes 3 s in all, well past the end of the turn.
  w.runFor(2.0);
  EXPECT_FALSE(ctrl->turning) << "the turn lasts its 2 s";
}

TEST(NpcController, ItsStepsKeepPaceWithItsSpeed) {
  test::TestWorld w;
  json objects = floorAndPlayer({14, 0, 14});
  json route = {{"name", "Route"}, {"components", {{{"type", "NpcWaypointGroup"}}}},
                {"children", {{{"name", "A"}, {"position", {-8, 0, 0}}}, {{"name", "B"}, {"position", {8, 0, 0}}}}}};
  objects.push_back(route);
  json npc = npcObject("Walker", {-8, 0, 0}, {{"waypointGroup", "Route"}, {"huntPlayer", false}, {"walkSpeed", 3.0},
                                              {"walkAnimSpeed", 1.5}, {"waypointPause", 1.0}});
  // Automatic play is off, so whatever clip is found playing was started by the controller. The
  // clips are listed by path but asked for below by the last part, as in "idle".
  npc["components"].push_back({{"type", "Animation"}, {"clips", {"npc/idle", "npc/walk", "npc/run"}}, {"playAutomatically", false}});
  json limbs = json::array();
  for (const char* limb : {"HipL", "HipR", "ShoulderL", "ShoulderR", "Head"}) limbs.push_back({{"name", limb}});
  npc["children"] = json::array({{{"name", "Model"}, {"children", limbs}}});
  objects.push_back(npc);
  ASSERT_TRUE(load(w, objects));
  auto* anim = w->find("Walker")->getComponent<Animation>();
  // Standing its second at the first waypoint: idle.
  w.runFor(0.5);
  EXPECT_TRUE(anim->isPlaying("idle"));
  // Walking at 3 m/s: the walk clip at twice its pace.
  w.runFor(2.0);
  EXPECT_TRUE(anim->isPlaying("walk"));
  EXPECT_NEAR(anim->state("walk")->speed(), 2.0f, 0.1f);
  EXPECT_FALSE(anim->isPlaying("run")) << "3 m/s is under the run threshold";
}

TEST(NpcController, ThePlayerIsTheTaggedBodyNotTheTaggedCamera) {
  test::TestWorld w;
  // The camera is put ahead of the player in the list, so a search that took the first object with
  // the tag would come back with the camera and fail.
  json objects = json::array({{{"name", "Camera"}, {"tag", "Player"}, {"position", {0, 1.6, 5}}}});
  for (const auto& o : floorAndPlayer({0, 0, 0})) objects.push_back(o);
  objects.push_back(npcObject("Npc", {0, 0, -5}, {{"huntPlayer", false}}));
  ASSERT_TRUE(load(w, objects));
  w.frame();
  EXPECT_EQ(w->find("Npc")->getComponent<NpcController>()->player(), w->find("Player"));
}

// The player starts 46 m from the character and is then moved to 8 m, inside the attackRange of
// 20. Every reading after that comes within about 2 s, far less than the cooldown of 8.
TEST(NpcController, RoarsWhenItTakesUpAChaseButNotAgainAtOnce) {
  test::TestWorld w;
  json objects = floorAndPlayer({0, 0, 40});  // out of its sight
  objects.push_back(npcObject("Brute", {0, 0, -6}, {{"alertCooldown", 8.0}, {"attackRange", 20.0}}));
  ASSERT_TRUE(load(w, objects));
  auto* npc = w->find("Brute")->getComponent<NpcController>();
  npc->voiceSource = &w->find("Brute")->addComponent<AudioSource>();
  // 800 silent samples at 8000 Hz, a tenth of a second. The content does not matter; the name is
  // what the count below looks for.
  npc->alertFx = AudioClip::fromSamples("roar", std::vector<int16_t>(800, 0), 1, 8000);
  // Counts over the whole journal, so the figure is a running total. One after the second chase
  // therefore means that chase added none.
  auto roars = [&] {
    int n = 0;
    for (const auto& e : w->system<AudioSystem>().journal()) n += e.event == AudioEvent::OneShot && e.clip == "roar";
    return n;
  };
  w.runFor(1.0);
  EXPECT_EQ(roars(), 0) << "nothing seen yet";
  GameObject* player = w->find("Player");
  player->transform().setPosition({0, 0, 2});
  w.runFor(1.0);
  EXPECT_EQ(npc->routine(), NpcController::Routine::Chase);
  EXPECT_EQ(roars(), 1);
  // Lost and found again within the cooldown: no second roar.
  player->transform().setPosition({0, 0, 40});
  // Hunting is cleared and the behaviour restarted while the player is away, so the character has
  // to take up the chase afresh. No frame runs until he is back.
  npc->hunting = false;
  npc->RestartBehaviour();
  player->transform().setPosition({0, 0, 2});
  w.runFor(1.0);
  // Shows that a second chase did begin, without which the unchanged count would prove nothing.
  EXPECT_EQ(npc->routine(), NpcController::Routine::Chase);
  EXPECT_EQ(roars(), 1);
}

// The player is 6 m away and the attack reaches 10, so distance cannot be what holds the blow
// back; the faction number is the setting under test.
TEST(NpcController, AFriendlyCharacterLeavesThePlayerAlone) {
  test::TestWorld w;
  json objects = floorAndPlayer({0, 0, 3});
  objects.push_back(npcObject("Friend", {0, 0, -3}, {{"factionNumber", 1}}, {{"melee", true}, {"range", 10.0}}));
  ASSERT_TRUE(load(w, objects));
  w.runFor(3.0);
  EXPECT_TRUE(w->find("Player")->getComponent<HitPlayer>()->hits.empty());
  EXPECT_FALSE(w->find("Friend")->getComponent<NpcController>()->hunting);
}

TEST(NpcController, FindsItsWayRoundWallsWithoutStalling) {
  // An S-shaped walk: wall A from the west with its gap at the east end, wall B from the east.
  test::TestWorld w;
  json objects = floorAndPlayer({14, 0, 14});
  // Wall A covers x from -15 to 11 and wall B from -11 to 15, so on the 30 m floor the openings
  // are the last 4 m at opposite ends.
  objects.push_back({{"name", "WallA"}, {"position", {-2, 1.5, -3}}, {"scale", {26, 3, 0.4}}, {"components", {{{"type", "BoxCollider"}}}}});
  objects.push_back({{"name", "WallB"}, {"position", {2, 1.5, 3}}, {"scale", {26, 3, 0.4}}, {"components", {{{"type", "BoxCollider"}}}}});
  json route = {{"name", "Route"}, {"components", {{{"type", "NpcWaypointGroup"}}}},
                {"children", {{{"name", "A"}, {"position", {0, 0, -8}}}, {{"name", "B"}, {"position", {0, 0, 8}}}}}};
  objects.push_back(route);
  objects.push_back(npcObject("Walker", {-2, 0, -6}, {{"waypointGroup", "Route"}, {"huntPlayer", false}, {"walkSpeed", 3.0}}));
  ASSERT_TRUE(load(w, objects));
  auto* npc = w->find("Walker")->getComponent<NpcController>();
  w.frame();
  std::vector<int> reached;
  // The waypoint being walked to. When the index changes, the old one has just been reached, so
  // the old value is what gets recorded.
  int last = npc->currentWaypoint();
  Vec3 lastPlace = npc->transform().position();
  double stillSince = 0, longestStill = 0;
  // A leg is roughly 49 m, about 16 s at 3 m/s. A short walk to A and three legs fit in the 3600
  // frames, a minute at 60 a second.
  for (int i = 0; i < 60 * 60 && reached.size() < 4; ++i) {
    w.frame();
    const Vec3 p = npc->transform().position();
    // Nothing walks through the walls.
    EXPECT_FALSE(std::abs(p.z + 3) < 0.3f && p.x < 10.5f) << p.x << " " << p.z;
    EXPECT_FALSE(std::abs(p.z - 3) < 0.3f && p.x > -10.5f) << p.x << " " << p.z;
    // The reference place moves on only after more than 5 cm, so trembling on one spot still
    // counts as standing still.
    if (glm::distance(p, lastPlace) > 0.05f) {
      lastPlace = p;
      stillSince = w->time().time;
    }
    longestStill = std::max(longestStill, w->time().time - stillSince);
    if (npc->currentWaypoint() != last) {
      reached.push_back(last);
      last = npc->currentWaypoint();
      // Restarts the clock on arrival, so time spent at the end of one leg is not added to the
      // start of the next.
      stillSince = w->time().time;
    }
  }
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_LT(longestStill, 1.0) << "never stuck for more than a moment";
}

// The noise at (6, 6) is 8.5 m from Near, 25.5 m from Far and 7.2 m from Friend, with a hearing
// range of 10 for each. Friend is thus close enough to hear it and stays out because of its
// faction alone.
TEST(NpcRegistry, ANoiseBringsTheHostileCharactersThatHearIt) {
  test::TestWorld w;
  json objects = floorAndPlayer({12, 0, 12});
  objects.push_back(npcObject("Near", {0, 0, 0}, {{"huntPlayer", false}, {"hearingRange", 10.0}}));
  objects.push_back(npcObject("Far", {-12, 0, -12}, {{"huntPlayer", false}, {"hearingRange", 10.0}}));
  objects.push_back(npcObject("Friend", {2, 0, 0}, {{"factionNumber", 1}, {"hearingRange", 10.0}}));
  objects.push_back({{"name", "Bang"}, {"position", {6, 0, 6}}});
  ASSERT_TRUE(load(w, objects));
  w.frame();
  w->find("NPC Manager")->getComponent<NpcRegistry>()->ReportNoise({6, 0, 6}, w->find("Bang"));
  auto* nearNpc = w->find("Near")->getComponent<NpcController>();
  EXPECT_TRUE(nearNpc->hunting);
  EXPECT_EQ(nearNpc->target.get(), w->find("Bang"));
  EXPECT_FALSE(nearNpc->heardPlayer) << "it heard a thing, not him";
  EXPECT_FALSE(w->find("Far")->getComponent<NpcController>()->hunting) << "out of earshot";
  EXPECT_FALSE(w->find("Friend")->getComponent<NpcController>()->hunting) << "friends do not come";
  w.runFor(6.0);
  // Near has 8.5 m to cover in the 6 s and must actually arrive, not just pick the target.
  EXPECT_LT(flatDistance(nearNpc->transform().position(), {6, 0, 6}), 1.0f);
}

// Guns are heard; a knife's swing and a bow's arrow are not.
TEST(NpcRegistry, AGunshotIsHeardAndAKnifeIsNot) {
  for (const char* kind : {"hitscan", "melee", "projectile"}) {
    test::TestWorld w;
    json objects = floorAndPlayer({6, 0, 6});
    objects.push_back(npcObject("Near", {0, 0, 0}, {{"huntPlayer", false}, {"hearingRange", 12.0}}));
    // Owned and loaded, so all three kinds are able to fire. The ASSERT on Fire() matters, since a
    // weapon that failed to fire would be silent too and pass for a quiet one. The listener is
    // about 8.6 m away, inside its range of 12.
    objects.push_back({{"name", "Gun"}, {"position", {6, 1.5, 6}},
                       {"components", {{{"type", "Weapon"}, {"kind", kind}, {"owned", true}, {"ammo", 10}}}}});
    ASSERT_TRUE(load(w, objects));
    w.frame();
    ASSERT_TRUE(w->find("Gun")->getComponent<Weapon>()->Fire()) << kind;
    auto* npc = w->find("Near")->getComponent<NpcController>();
    // Wrapped in std::string to compare the text; comparing two char pointers would compare
    // addresses.
    const bool gun = std::string(kind) == "hitscan";
    EXPECT_EQ(npc->hunting, gun) << kind;
    EXPECT_EQ(npc->heardPlayer, gun) << kind;
  }
}

TEST(NpcRegistry, SendsOnlyTheFollowersToAPoint) {
  test::TestWorld w;
  json objects = floorAndPlayer({0, 0, 0});
  objects.push_back(npcObject("Follower", {-2, 0, 0}, {{"factionNumber", 1}, {"followPlayer", true}}));
  objects.push_back(npcObject("Guard", {2, 0, 0}, {{"factionNumber", 1}}));
  ASSERT_TRUE(load(w, objects));
  w.frame();
  auto* registry = w->find("NPC Manager")->getComponent<NpcRegistry>();
  EXPECT_EQ(registry->npcs().size(), 2u);
  registry->MoveFollowers({-6, 0, 8});
  auto* follower = w->find("Follower")->getComponent<NpcController>();
  // The order replaces following: the flag is cleared and orderedMove stands until arrival.
  EXPECT_FALSE(follower->followPlayer);
  EXPECT_TRUE(follower->orderedMove);
  w.runFor(8.0);
  // The 0.1 is a height allowance for where the agent stands over the floor. The goal is about 8.9
  // m from the start, and 0.8 m counts as arrived.
  EXPECT_LT(glm::distance(follower->transform().position(), Vec3(-6, 0.1f, 8)), 0.8f);
  EXPECT_FALSE(follower->orderedMove) << "arrived";
  EXPECT_LT(glm::distance(w->find("Guard")->transform().position(), Vec3(2, 0.1f, 0)), 0.3f);
  // A dead one leaves the list.
  w->destroy(*w->find("Guard"));
  w.frame();
  EXPECT_EQ(registry->npcs().size(), 1u);
}

// The template is inactive and serves as the pattern to copy, so the alive count starts at 0. The
// perWave list gives one size per wave: 2 for the first, 3 for the second.
TEST(WaveManager, WarmsUpThenReleasesWavesAsTheLastOneFalls) {
  test::TestWorld w;
  json objects = floorAndPlayer({0, 0, 0});
  json templ = npcObject("Grunt", {0, 0, 0}, {{"huntPlayer", true}});
  templ["active"] = false;
  objects.push_back(templ);
  objects.push_back({{"name", "Spawner"}, {"position", {0, 0, -8}},
                     {"components", {{{"type", "NpcSpawner"}, {"templates", {"Grunt"}}, {"perWave", {2, 3}},
                                      {"spawnInterval", 0.2}, {"waveManager", "Waves"}}}}});
  objects.push_back({{"name", "Waves"}, {"components", {{{"type", "WaveManager"}, {"spawners", {"Spawner"}}, {"warmupTime", 1.0}}}}});
  ASSERT_TRUE(load(w, objects));
  auto* spawner = w->find("Spawner")->getComponent<NpcSpawner>();
  auto* waves = w->find("Waves")->getComponent<WaveManager>();
  w.runFor(0.5);
  EXPECT_TRUE(waves->warmingUp());
  EXPECT_EQ(spawner->aliveCount(), 0);
  EXPECT_GT(waves->warmupDisplay()->secondsLeft, 0.0f);
  w.runFor(0.8);
  EXPECT_FALSE(waves->warmingUp());
  // 1.3 s have passed, 0.3 since the warm-up ended, which is time for two spawns 0.2 apart.
  EXPECT_EQ(spawner->aliveCount(), 2);
  NpcController* first = spawner->spawnedNpcs[0].get();
  EXPECT_TRUE(first->spawned);
  EXPECT_EQ(first->spawner.get(), spawner);
  EXPECT_EQ(waves->objectiveDisplay()->waveNumber, 1);
  // Spawned facing the player 8 m off: blind for its first second, then it sees him.
  EXPECT_FALSE(first->targetVisible);
  w.runFor(1.2);
  EXPECT_TRUE(first->targetVisible);
  // The loop walks spawnedNpcs while asking for its members to be destroyed, so it relies on the
  // list staying unchanged until later frames. The pointer taken above must not be used after
  // this.
  for (const auto& npc : spawner->spawnedNpcs) w->destroy(npc->gameObject());
  w.runFor(2.0);
  EXPECT_EQ(waves->waveNumber, 2);
  EXPECT_EQ(spawner->aliveCount(), 3);
}

TEST(BodyRemover, ClearsTheBodyOnlyOnceEnabled) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Body", "components": [{"type": "BodyRemover", "delay": 2}]}]})"));
  auto* remover = w->find("Body")->getComponent<BodyRemover>();
  // Switched off before any frame runs, so the 2 s delay never begins. The 3 s that follow would
  // otherwise be enough to remove the body.
  remover->setEnabled(false);
  w.runFor(3.0);
  ASSERT_NE(w->find("Body"), nullptr) << "a living character stays";
  remover->setEnabled(true);
  w.runFor(1.5);
  EXPECT_NE(w->find("Body"), nullptr);
  // Brings the time since enabling to 2.2 s, just past the delay; the check before it was at 1.5.
  w.runFor(0.7);
  EXPECT_EQ(w->find("Body"), nullptr);
}

// The damage falls off in a straight line: Near is 1 m from the blast of 100 with radius 5, so it
// takes 100 * (1 - 1/5) = 80. Far, at 9 m, is outside the radius. The player is farther than Near,
// so he must take something, but less.
TEST(ExplosiveObject, HurtsWhatIsNearLessWithDistanceAndNothingFarther) {
  test::TestWorld w;
  const json objects = {
      {{"name", "Player"}, {"tag", "Player"}, {"position", {2, 0, 0}},
       {"components", {{{"type", "CharacterMover"}, {"center", {0, 1, 0}}}, {{"type", "HitPlayer"}}}}},
      {{"name", "Near"}, {"position", {0, 1, 1}}, {"components", {{{"type", "BoxCollider"}}, {{"type", "HitCharacter"}}}}},
      {{"name", "Far"}, {"position", {0, 1, 9}}, {"components", {{{"type", "BoxCollider"}}, {{"type", "HitProp"}}}}},
      {{"name", "Barrel"}, {"position", {0, 1, 0}},
       {"components", {{{"type", "ExplosiveObject"}, {"radius", 5.0}, {"damage", 100.0}, {"explodeOnEnable", false}}}}}};
  ASSERT_TRUE(load(w, objects));
  w.frames(2);
  auto* barrel = w->find("Barrel")->getComponent<ExplosiveObject>();
  barrel->ApplyDamage(10);
  EXPECT_FALSE(barrel->exploded());
  barrel->ApplyDamage(25);  // past its hit points
  // The blast happens inside the ApplyDamage call, so the damage is read without stepping a frame.
  // The barrel object itself is still there until the frame below.
  EXPECT_TRUE(barrel->exploded());
  auto* near = w->find("Near")->getComponent<HitCharacter>();
  EXPECT_NEAR(near->taken, 80.0f, 1.0f);
  EXPECT_TRUE(near->explosion);
  EXPECT_EQ(near->from, Vec3(0, 1, 0)) << "the blast is where it came from";
  auto& playerHits = w->find("Player")->getComponent<HitPlayer>()->hits;
  ASSERT_EQ(playerHits.size(), 1u);
  EXPECT_EQ(playerHits[0].attacker, nullptr);
  EXPECT_GT(playerHits[0].damage, 0.0f);
  EXPECT_LT(playerHits[0].damage, near->taken);
  EXPECT_FLOAT_EQ(w->find("Far")->getComponent<HitProp>()->taken, 0.0f);
  w.frame();
  EXPECT_EQ(w->find("Barrel"), nullptr);
}

// With unit boxes the arrow's tip starts at z = -2.5 and the target's face is at -0.25. The 2.25 m
// gap takes about 0.11 s at 20 m/s, well inside the 60 frames allowed.
TEST(StuckProjectile, SticksIntoWhatItHitsAndFallsFreeWhenReleased) {
  test::TestWorld w;
  const json objects = {
      {{"name", "Shooter"}, {"tag", "Player"}, {"position", {0, 1, -10}}, {"components", {{{"type", "HitPlayer"}}}}},
      {{"name", "Target"}, {"position", {0, 1, 0}}, {"scale", {2, 2, 0.5}},
       {"components", {{{"type", "BoxCollider"}}, {{"type", "HitProp"}}}}},
      {{"name", "Arrow"}, {"position", {0, 1, -3}},
       {"components", {{{"type", "RigidBody"}, {"useGravity", false}, {"velocity", {0, 0, 20}}},
                       {{"type", "BoxCollider"}, {"center", {0, 0, 0}}},
                       {{"type", "StuckProjectile"}, {"damage", 30.0}, {"shooter", "Shooter"}}}}}};
  ASSERT_TRUE(load(w, objects));
  auto* arrow = w->find("Arrow")->getComponent<StuckProjectile>();
  for (int i = 0; i < 60 && !arrow->stuck; ++i) w.frame();
  ASSERT_TRUE(arrow->stuck);
  // Becoming a child of the target makes the arrow move with it. Being kinematic and a trigger
  // takes it out of the simulation as a solid body, and Release() has to undo all three.
  EXPECT_EQ(arrow->transform().parent(), &w->find("Target")->transform());
  EXPECT_TRUE(arrow->getComponent<RigidBody>()->isKinematic());
  EXPECT_TRUE(arrow->getComponent<BoxCollider>()->isTrigger());
  EXPECT_FLOAT_EQ(w->find("Target")->getComponent<HitProp>()->taken, 30.0f);
  EXPECT_EQ(w->find("Shooter")->getComponent<HitPlayer>()->landed, 1) << "the hit marker";
  arrow->Release();
  EXPECT_EQ(arrow->transform().parent(), nullptr);
  EXPECT_TRUE(arrow->falling);
  EXPECT_EQ(arrow->gameObject().tag(), "Usable");
  EXPECT_FALSE(arrow->getComponent<RigidBody>()->isKinematic());
  EXPECT_FALSE(arrow->getComponent<BoxCollider>()->isTrigger());
}

}  // namespace
}  // namespace ah
