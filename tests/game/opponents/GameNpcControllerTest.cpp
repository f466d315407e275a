/*
 * Checks the controller's rules one by one in a small walled room. A test fills in an NpcRoom with
 * positions, a route and overrides for the player's and the monster's components, and NpcRoomWorld
 * loads it and steps one frame. The test then steps on, changes the player's flags or calls the
 * controller directly, and reads the routine, the target, the flags and the log. Preferences come
 * first: ScopedPrefs, then the mode if the test sets one, then the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/PreferenceStore.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/NpcWaypointGroup.h"
#include "tests/game/opponents/NpcTestRoom.h"

namespace ah {
namespace {

using test::NpcRoom;
using test::NpcRoomWorld;

// Height is left out, so a difference in y between the monster and a route point or a reset place
// does not count.
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Each test has a store of its own (ScopedPrefs), so "mode" starts absent.


TEST(GameNpcController, PatrolsItsWaypointsInTurnOnTheMesh) {
  ScopedPrefs scoped;
  NpcRoom room;
  room.playerAt = {0, 0, 10};  // behind the wall: out of sight
  room.monsterAt = {-4, 0, -5};  // nearest to the first waypoint
  room.route = {{-6, 0, -6}, {6, 0, -6}, {6, 0, 2}, {-6, 0, 2}};
  NpcRoomWorld s(room);
  std::vector<int> reached;
  // Read after the constructor's frame, so it holds the waypoint the monster already heads for and
  // the first change seen is a real departure.
  int last = s.npc().currentWaypoint();
  ASSERT_TRUE(s.runUntil(60.0, [&] {
    const int now = s.npc().currentWaypoint();
    if (now != last) {
      // Moving on only with the last waypoint under foot.
      EXPECT_LT(flatDistance(s.monster->transform().position(), room.route[static_cast<size_t>(last)]), 0.8f);
      reached.push_back(last);
      last = now;
    }
    return reached.size() >= 5;
  }));
  // Four waypoints and five departures: the closing 0 shows that the route starts again after its
  // last point.
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_FALSE(s.npc().hunting);
}

// The player stands in plain view 2.5 m in front of the monster.
NpcRoom faceToFace() {
  NpcRoom room;
  room.playerAt = {0, 0, -5.5};
  room.monsterAt = {0, 0, -8};
  return room;
}

TEST(GameNpcController, CatchesAVisiblePlayerWithinThreeUnits) {
  ScopedPrefs scoped;
  NpcRoomWorld s(faceToFace());
  ASSERT_TRUE(s.runUntil(2.0, [&] { return Log::contains("touchPLAYER"); }));
  EXPECT_TRUE(s.w->find("Lose")->activeSelf()) << "the defeat panel";
  EXPECT_TRUE(s.monster->transform().child(3)->gameObject().activeSelf()) << "the jump-scare view";
  EXPECT_FALSE(s.w->find("WeaponCamera")->activeSelf());
  // Frozen where it caught him: nothing runs any more.
  const Vec3 at = s.monster->transform().position();
  s.w.runFor(3.0);
  EXPECT_LT(glm::distance(at, s.monster->transform().position()), 0.01f);
  // None is different from Hold, in which the monster stands after giving up a chase and from
  // which it starts over.
  EXPECT_EQ(s.npc().routine(), NpcController::Routine::None);
  EXPECT_EQ(Log::count("touchPLAYER"), 1u);
}

TEST(GameNpcController, AConcealedPlayerIsNeverSeenNorCaught) {
  struct Case {
    const char* what;
    const char* field;
    int mode;
  };
  const Case cases[] = {
      {"hiding", "hidden", 0},
      {"wearing the mask", "masked", 0},
      {"ghost mode", nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedPrefs scoped;
    prefs().setInt("mode", c.mode);
    NpcRoom room = faceToFace();
    if (c.field) room.player[c.field] = true;
    NpcRoomWorld s(room);
    // The same set-up gets a visible player caught within 2 s, so 3 s without a catch shows that
    // the concealment did it.
    s.w.runFor(3.0);
    EXPECT_FALSE(Log::contains("touchPLAYER"));
    EXPECT_FALSE(s.npc().targetVisible);
    EXPECT_FALSE(s.npc().hunting);
    EXPECT_FALSE(s.w->find("Lose")->activeSelf());
  }
}

TEST(GameNpcController, InGhostModeAChaseThatComesCloseGivesUpForFiveSeconds) {
  ScopedPrefs scoped;
  prefs().setInt("mode", 4);
  NpcRoom room;
  room.playerAt = {0, 0, -2};
  room.monsterAt = {0, 0, -9};
  NpcRoomWorld s(room);
  // A gunshot brings it; it cannot see him.
  s.w->find("NPC Manager")->getComponent<NpcRegistry>()->ReportNoise(s.player->transform().position());
  ASSERT_TRUE(s.runUntil(8.0, [&] { return Log::contains("returnhidden2"); }));
  EXPECT_LT(s.npc().distanceToPlayer(), 3.0f);
  EXPECT_FALSE(s.npc().hunting);
  const Vec3 at = s.monster->transform().position();
  // 4.8 s and then 0.5 s more put the checks on both sides of the 5 s pause, with some slack for
  // the frames in which it starts and ends.
  s.w.runFor(4.8);
  EXPECT_LT(glm::distance(at, s.monster->transform().position()), 0.05f) << "stands for 5 s";
  EXPECT_EQ(s.npc().routine(), NpcController::Routine::Hold);
  s.w.runFor(0.5);
  EXPECT_NE(s.npc().routine(), NpcController::Routine::Hold) << "then starts over";
  EXPECT_FALSE(Log::contains("touchPLAYER"));
}

TEST(GameNpcController, APlayerWhoHidesInFrontOfItsEyesIsLetGoForFiveSeconds) {
  ScopedPrefs scoped;
  NpcRoom room;
  room.playerAt = {0, 0, -2};
  room.monsterAt = {0, 0, -9};
  NpcRoomWorld s(room);
  // The 3.6 limit lies just outside the 3 units at which a visible player is caught, so he can
  // hide after being seen but before he is caught.
  ASSERT_TRUE(s.runUntil(5.0, [&] { return s.npc().targetVisible && s.npc().distanceToPlayer() < 3.6f; }));
  s.rules().hiddenFlag = true;  // into the locker as it comes
  ASSERT_TRUE(s.runUntil(1.0, [&] { return Log::contains("returnhidden"); }));
  // The two log words keep the cases apart: returnhidden when he hides from a monster that saw
  // him, returnhidden2 in ghost mode, when a chase reaches a player it cannot see.
  EXPECT_FALSE(Log::contains("returnhidden2"));
  EXPECT_FALSE(Log::contains("touchPLAYER"));
  EXPECT_FALSE(s.npc().targetVisible);
  EXPECT_EQ(s.npc().target.get(), nullptr);
  const Vec3 at = s.monster->transform().position();
  s.w.runFor(4.8);
  EXPECT_LT(glm::distance(at, s.monster->transform().position()), 0.05f);
  s.w.runFor(0.5);
  EXPECT_NE(s.npc().routine(), NpcController::Routine::Hold);
}

TEST(GameNpcController, OutsideTheSchoolEveryCharacterIsBlindAndDeaf) {
  ScopedPrefs scoped;
  NpcRoom room = faceToFace();
  room.player["outschool"] = true;
  NpcRoomWorld s(room);
  s.w->find("NPC Manager")->getComponent<NpcRegistry>()->ReportNoise(s.player->transform().position());
  s.w.runFor(2.0);
  EXPECT_FALSE(s.npc().hunting) << "deaf";
  EXPECT_FALSE(s.npc().targetVisible) << "blind";
  EXPECT_FALSE(Log::contains("touchPLAYER"));
  // Back on the school's floor he is seen and caught.
  s.rules().outschoolFlag = false;
  // The flag is changed in the running world and the catch follows, so the controller reads it
  // again as it runs and not just at the start.
  EXPECT_TRUE(s.runUntil(2.0, [&] { return Log::contains("touchPLAYER"); }));
}

TEST(GameNpcController, WalkSpeedFollowsTheModeAndExtremeBlacksOutTheJumpScare) {
  struct Case {
    int mode;
    bool kid;
    float speed;
  };
  // Modes 0 to 3 set 2, 3, 4 and 5, and mode 4 sets 2 again. Mode 7 leaves the component's own
  // 3.3, and so does the kid in mode 3, where another character gets 5.
  const Case cases[] = {{0, false, 2.0f}, {1, false, 3.0f}, {2, false, 4.0f}, {3, false, 5.0f},
                        {4, false, 2.0f}, {7, false, 3.3f}, {3, true, 3.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.kid ? " kid" : ""));
    ScopedPrefs scoped;
    prefs().setInt("mode", c.mode);
    NpcRoom room;
    room.playerAt = {0, 0, 10};
    // 3.3 is none of the speeds that a mode sets in the table, so the result shows whether the
    // component's value was kept or replaced.
    room.monster = {{"walkSpeed", 3.3}, {"kid", c.kid}};
    NpcRoomWorld s(room);
    s.w.frame();
    EXPECT_FLOAT_EQ(s.npc().walkSpeed, c.speed);
    const Color bg = s.monster->transform().child(3)->gameObject().getComponent<Camera>()->backgroundColor;
    const bool black = bg.r == 0 && bg.g == 0 && bg.b == 0;
    EXPECT_EQ(black, c.mode == 3 && !c.kid);
  }
}

// Silence is enough, as only names and lengths matter here. The clip is mono at 8000 samples a
// second, so 0.5 s gives 4000 samples.
std::shared_ptr<AudioClip> clip(const char* name, float seconds) {
  return AudioClip::fromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 0), 1, 8000);
}

// One-shots heard so far whose clip name starts with `prefix`.
int oneShots(World& w, std::string_view prefix) {
  int n = 0;
  // The journal is not cleared between checks, so the counts are running totals: a second stay
  // line raises the count from 1 to 2. A prefix such as follow covers follow1 and follow2,
  // whichever was played.
  for (const auto& e : w.system<AudioSystem>().journal()) {
    if (e.event == AudioEvent::OneShot && e.clip.starts_with(prefix)) ++n;
  }
  return n;
}

TEST(GameNpcController, QuickOrdersAreTakenOnceButCountTowardsAJoke) {
  ScopedPrefs scoped;
  NpcRoom room;
  room.playerAt = {0, 0, -6};
  room.monsterAt = {0, 0, -8};
  room.monster = {{"factionNumber", 1}, {"followOnUse", true}, {"jokeActivate", 3}, {"kidobj", "Big"}};
  room.extra.push_back({{"name", "Big"}, {"components", {{{"type", "TestBigBrother"}}}}});
  NpcRoomWorld s(room);
  GameNpcController& npc = s.npc();
  // The room gives the monster neither an audio source nor clips. Both are added after loading,
  // which is why onEnable() is called by hand below.
  npc.voiceSource = &s.monster->addComponent<AudioSource>();
  npc.followFx1 = clip("follow1", 0.5f);
  npc.followFx2 = clip("follow2", 0.5f);
  npc.stayFx1 = clip("stay1", 0.5f);
  npc.stayFx2 = clip("stay2", 0.5f);
  npc.jokeFx = clip("joke", 2.0f);
  npc.onEnable();  // as the scene would have it: jokePlaying from the joke's length
  auto* big = s.w->find("Big")->getComponent<test::TestBigBrother>();

  npc.FollowOrStay();  // taken: follow
  EXPECT_TRUE(npc.followPlayer);
  EXPECT_EQ(big->follows, 1);
  s.w.runFor(0.2);
  npc.FollowOrStay();  // 0.2 s later: refused, counted
  s.w.runFor(0.2);
  npc.FollowOrStay();  // 0.4 s: refused, counted
  EXPECT_TRUE(npc.followPlayer) << "only the first of the quick orders is taken";
  // The order that was taken counts too: one taken and two refused make 3. The joke does not come
  // on reaching jokeActivate, which is also 3, but with the next quick order.
  EXPECT_EQ(npc.jokeCount, 3);
  EXPECT_EQ(oneShots(s.w.world(), "joke"), 0);
  s.w.runFor(0.2);
  // Taken because the wait runs from the last order taken, 0.6 s ago, and not from the refused one
  // 0.2 s ago.
  npc.FollowOrStay();  // 0.6 s: taken (stay) and the fourth quick use: the joke
  EXPECT_FALSE(npc.followPlayer);
  EXPECT_EQ(big->waits, 1);
  s.w.frame();
  EXPECT_EQ(oneShots(s.w.world(), "follow"), 1);
  EXPECT_EQ(oneShots(s.w.world(), "stay"), 1);
  EXPECT_EQ(oneShots(s.w.world(), "joke"), 1);
  EXPECT_EQ(npc.jokeCount, 0);
  // 0.7 s into a joke of 2 s the order is still obeyed, but without its line. The later 2 s bring
  // the total to 2.7 s, past the joke's end.
  s.w.runFor(0.7);
  npc.FollowOrStay();  // taken (follow) but the joke still plays: no follow line
  s.w.frame();
  EXPECT_TRUE(npc.followPlayer);
  EXPECT_EQ(oneShots(s.w.world(), "follow"), 1);
  s.w.runFor(2.0);
  npc.FollowOrStay();  // the joke is over: the stay line again
  s.w.frame();
  EXPECT_EQ(oneShots(s.w.world(), "stay"), 2);
  for (const auto& e : s.w->system<AudioSystem>().journal()) {
    if (e.event != AudioEvent::OneShot) continue;
    EXPECT_GE(e.pitch, 0.94f);
    EXPECT_LE(e.pitch, 1.0f);
    EXPECT_FLOAT_EQ(e.spatialBlend, 1.0f);
  }
}

TEST(GameNpcController, OrdersNeedAFriendOrTheKidThatFollowsOnUse) {
  struct Case {
    int faction;
    bool kid;
    bool followOnUse;
    bool taken;
  };
  // The first two rows are the two ways to qualify: faction 1, or the kid in spite of faction 2.
  // Each of the others lacks one thing, being neither friend nor kid, or not following on use.
  const Case cases[] = {{1, false, true, true}, {2, true, true, true}, {2, false, true, false}, {1, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "faction " << c.faction << " kid " << c.kid << " followOnUse " << c.followOnUse);
    ScopedPrefs scoped;
    NpcRoom room;
    room.playerAt = {0, 0, 10};
    room.monster = {{"factionNumber", c.faction}, {"kid", c.kid}, {"followOnUse", c.followOnUse}};
    NpcRoomWorld s(room);
    s.npc().FollowOrStay();
    EXPECT_EQ(s.npc().followPlayer, c.taken);
  }
}

TEST(GameNpcController, WalkingIntoADoorOpensItUnlessItIsLocked) {
  struct Case {
    const char* what;
    bool keyed;
    bool unlocked;
    bool opened;
    bool kid;
    const char* tag;
    bool opens;
  };
  // A keySystem that is enabled but not unlocked is the one locked case. A door that is already
  // open is left alone, so its count of openings stays at 0.
  const Case cases[] = {
      {"keyless closed door", false, false, false, false, "Door", true},
      {"unlocked keyed door", true, true, false, false, "Door", true},
      {"locked door", true, false, false, false, "Door", false},
      {"door already open", false, false, true, false, "Door", false},
      {"the kid", false, false, false, true, "Door", false},
      {"not tagged a door", false, false, false, false, "Untagged", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedPrefs scoped;
    NpcRoom room;
    room.playerAt = {0, 0, 10};
    room.monster = {{"kid", c.kid}};
    room.extra.push_back({{"name", "Door"},
                          {"tag", c.tag},
                          {"position", {5, 1, -8}},
                          {"components",
                           {{{"type", "BoxCollider"}},
                            {{"type", "TestDoor"},
                             {"Opened", c.opened},
                             {"keySystem", {{"enabled", c.keyed}, {"isUnlock", c.unlocked}}}}}}});
    NpcRoomWorld s(room);
    GameObject* door = s.w->find("Door");
    // The trigger is called directly, so the monster need not stand at the door, and the outcome
    // can be read without stepping a frame.
    s.npc().onTriggerEnter(*door->getComponent<Collider>());
    EXPECT_EQ(door->getComponent<test::TestDoor>()->opens, c.opens ? 1 : 0);
    EXPECT_EQ(Log::contains("touchDOOR"), c.opens);
  }
}

TEST(GameNpcController, TheKidNeverCatchesIsNeverResetAndNeverHuntsNoises) {
  ScopedPrefs scoped;
  NpcRoom room = faceToFace();
  // Hostile faction on purpose: the kid flag alone must keep it out of the rules.
  room.monster = {{"kid", true}, {"factionNumber", 2}, {"followOnUse", true}};
  // The reset request and the noise marker both wait from the start, so each would draw in a
  // character that obeys the monster's rules.
  room.player = {{"reset1vorrick", true}, {"target", "Marker"}};
  room.extra.push_back({{"name", "Marker"}, {"position", {6, 0.05, -8}}});
  room.route = {{0, 0, -8}, {1, 0, -8}};
  NpcRoomWorld s(room);
  const Vec3 start = s.monster->transform().position();
  s.w.runFor(3.0);
  EXPECT_FALSE(Log::contains("touchPLAYER"));
  EXPECT_FALSE(Log::contains("object"));
  EXPECT_FALSE(s.npc().hunting);
  // The route keeps it within 1 m of its start, while the first reset place is 8 m away, so 2 m
  // tells them apart.
  EXPECT_LT(flatDistance(s.monster->transform().position(), start), 2.0f) << "not sent to the reset place";
  EXPECT_TRUE(s.rules().reset1vorrickFlag) << "the request waits for the monster";
  s.npc().FollowOrStay();
  EXPECT_TRUE(s.npc().followPlayer) << "but it obeys";
}

TEST(GameNpcController, AResetWaitsUntilThePlayerIsOutOfSight) {
  struct Case {
    int which;
    Vec3 place;
  };
  // The places are those of ResetPlace1 and ResetPlace2 in NpcRoom::json(), 8 m to either side of
  // the monster's start, so a reset is a clear jump.
  for (const Case& c : {Case{1, {8, 0, -8}}, Case{2, {-8, 0, -8}}}) {
    SCOPED_TRACE(testing::Message() << "reset " << c.which);
    ScopedPrefs scoped;
    NpcRoom room;
    room.playerAt = {0, 0, 2};
    room.monsterAt = {0, 0, -8};
    room.route = {{0, 0, -8}, {-2, 0, -8}};
    NpcRoomWorld s(room);
    ASSERT_TRUE(s.runUntil(1.0, [&] { return s.npc().targetVisible; }));
    (c.which == 1 ? s.rules().reset1vorrickFlag : s.rules().reset2vorrickFlag) = true;
    s.w.runFor(0.7);
    EXPECT_TRUE(Log::contains(c.which == 1 ? "reset1" : "reset2"));
    EXPECT_TRUE(c.which == 1 ? s.npc().reset1 : s.npc().reset2) << "pending while it sees him";
    EXPECT_GT(flatDistance(s.monster->transform().position(), c.place), 3.0f);
    // He slips behind the wall.
    s.player->transform().setPosition({0, 0, 10});
    ASSERT_TRUE(s.runUntil(1.0, [&] { return !s.npc().reset1 && !s.npc().reset2; }));
    EXPECT_LT(flatDistance(s.monster->transform().position(), c.place), 0.3f);
    // Both resets hand over Route1, since the room names it for waypointGroup1 and waypointGroup2
    // alike.
    EXPECT_EQ(s.npc().waypointGroup.get(), s.w->find("Route1")->getComponent<NpcWaypointGroup>());
    EXPECT_FALSE(s.rules().reset1vorrickFlag);
    EXPECT_FALSE(s.rules().reset2vorrickFlag);
    EXPECT_FALSE(s.npc().hunting);
    // It walks its new route from there.
    s.w.runFor(3.0);
    EXPECT_EQ(s.npc().routine(), NpcController::Routine::Patrol);
    EXPECT_GT(flatDistance(s.monster->transform().position(), c.place), 0.5f);
  }
}

TEST(GameNpcController, ADroppedItemDrawsTheMonsterWhichThenStandsAndReturns) {
  ScopedPrefs scoped;
  NpcRoom room;
  room.playerAt = {0, 0, 10};  // far, behind the wall
  room.monsterAt = {-8, 0, -8};
  room.route = {{-8, 0, -8}, {8, 0, -8}};
  room.extra.push_back({{"name", "Marker"}, {"position", {5, 0.05, -3}}});
  NpcRoomWorld s(room);
  s.w.runFor(1.0);
  GameObject* marker = s.w->find("Marker");
  s.rules().target = marker;
  ASSERT_TRUE(s.runUntil(1.0, [&] { return Log::contains("object"); }));
  EXPECT_EQ(s.npc().target.get(), marker);
  ASSERT_TRUE(s.runUntil(20.0, [&] { return Log::contains("return"); }));
  EXPECT_LT(glm::distance(s.monster->transform().position(), marker->transform().position()), 1.0f);
  EXPECT_TRUE(s.rules().touchkeyFlag);
  EXPECT_EQ(s.rules().target.get(), nullptr);
  EXPECT_FALSE(s.npc().hunting);
  const Vec3 at = s.monster->transform().position();
  s.w.runFor(2.8);
  EXPECT_LT(glm::distance(at, s.monster->transform().position()), 0.05f) << "stands 3 s";
  s.w.runFor(3.0);
  EXPECT_EQ(s.npc().routine(), NpcController::Routine::Patrol) << "then patrols again";
}

TEST(GameNpcController, AChaseGivesUpOrTurnsOnThePlayerByDistance) {
  {
    SCOPED_TRACE("heard, then farther than the attack range");
    ScopedPrefs scoped;
    NpcRoom room;
    room.playerAt = {0, 0, 0};
    room.monster = {{"attackRange", 5.0}};
    NpcRoomWorld s(room);
    // Heard, it would hunt him down; too far for its range, it lets him go at its first step.
    s.w->find("NPC Manager")->getComponent<NpcRegistry>()->ReportNoise(s.player->transform().position());
    // Checked with no frame stepped in between, so the chase takes its first step within the
    // ReportNoise call itself.
    EXPECT_TRUE(Log::contains("RETURN2"));
    s.w.runFor(1.0);
    EXPECT_FALSE(s.npc().hunting);
    EXPECT_NE(s.npc().routine(), NpcController::Routine::Chase);
  }
  {
    SCOPED_TRACE("after a noise marker with the player near");
    ScopedPrefs scoped;
    NpcRoom room;
    room.playerAt = {0, 0, 8};  // 5 m away, behind the wall
    // The player is 8 - 3 = 5 m away, well within the room's default attack range of 20, so the
    // chase turns from the marker to him although the wall hides him.
    room.monsterAt = {0, 0, 3};
    room.route = {{0, 0, 3}, {2, 0, 3}};
    // The marker is given by name in the scene text, so it is the rules' target without the test
    // setting it in the running world.
    room.player = {{"target", "Marker"}};
    room.extra.push_back({{"name", "Marker"}, {"position", {-8, 0.05, -8}}});
    NpcRoomWorld s(room);
    ASSERT_TRUE(s.runUntil(1.0, [&] { return Log::contains("RETURNPLAYER"); }));
    EXPECT_TRUE(Log::contains("object"));
    EXPECT_EQ(s.npc().target.get(), s.player);
    EXPECT_TRUE(s.npc().hunting);
    EXPECT_EQ(s.rules().target.get(), nullptr);
  }
}

TEST(GameNpcController, APlayerHiddenBeforeHeIsSeenIsWalkedPast) {
  ScopedPrefs scoped;
  NpcRoom room;
  // He stands 1.5 m beside the route's line at z = -6, near enough for the closest approach to
  // fall below 2.
  room.playerAt = {0, 0, -4.5};
  room.monsterAt = {-8, 0, -6};
  room.route = {{-8, 0, -6}, {8, 0, -6}};
  room.player = {{"hidden", true}};
  NpcRoomWorld s(room);
  float closest = 100;
  for (int i = 0; i < 60 * 20; ++i) {
    s.w.frame();
    closest = std::min(closest, s.npc().distanceToPlayer());
    // Checked in every frame, because a hunt that began and ended on the way would not show at the
    // end.
    ASSERT_FALSE(s.npc().hunting);
  }
  EXPECT_LT(closest, 2.0f) << "it came right by";
  EXPECT_FALSE(Log::contains("touchPLAYER"));
  EXPECT_EQ(s.npc().routine(), NpcController::Routine::Patrol);
}

TEST(GameNpcController, OpensAnUnlockedDoorInItsWay) {
  ScopedPrefs scoped;
  NpcRoom room;
  room.playerAt = {-10, 0, 10};
  room.monsterAt = {0, 0, 2};
  room.route = {{0, 0, 2}, {0, 0, 10}};
  // The door is 1.4 m wide and fills most of the 1.6 m gap that the doorway leaves in the wall at
  // z = 6.
  room.extra.push_back({{"name", "Door"},
                        {"tag", "Door"},
                        {"position", {0, 1, 6}},
                        {"scale", {1.4, 2, 0.1}},
                        {"components",
                         {{{"type", "RigidBody"}, {"isKinematic", true}},
                          {{"type", "BoxCollider"}},
                          {{"type", "TestDoor"}, {"keySystem", {{"enabled", true}, {"isUnlock", true}}}}}}});
  // Has to be set before NpcRoomWorld is made, because the walls are written when the room turns
  // into scene text.
  room.doorway = true;
  NpcRoomWorld s(room);
  ASSERT_TRUE(s.runUntil(10.0, [&] { return Log::contains("touchDOOR"); }));
  EXPECT_TRUE(s.w->find("Door")->getComponent<test::TestDoor>()->Opened);
  EXPECT_LT(s.monster->transform().position().z, 6.0f) << "opened before it got through";
  EXPECT_TRUE(s.runUntil(10.0, [&] { return s.monster->transform().position().z > 8.0f; })) << "then went on";
}

}  // namespace
}  // namespace ah
