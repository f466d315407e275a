/*
 * Plays the characters scene frame by frame and checks what the monster, the companion, the kid
 * and the spawners do in it. Apart from the last test, which gets there through a button on the
 * main scene, each test builds a Characters, which loads the scene, finds the player and the
 * monster and turns the player's controls off. Tests then move the player or call his rules
 * directly, step the world, and read positions, flags and the log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/PreferenceStore.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/opponents/GameNpcController.h"
#include "game/opponents/ScenePlayer.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/NpcSpawner.h"
#include "kits/fps/NpcWaypointGroup.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UiLookup.h"

namespace ah {
namespace {

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The characters scene as the build ships it, with the player moved to `playerAt`.
struct Characters {
  // Declared before the world, so the scoped preferences are in place when the world is built and
  // are let go only after it is destroyed.
  ScopedPrefs scoped;
  test::TestWorld w;
  GameObject* player = nullptr;
  GameNpcController* monster = nullptr;
  explicit Characters(std::optional<Vec3> playerAt = std::nullopt) {
    EXPECT_TRUE(w->loadBuildSettings());
    EXPECT_TRUE(w->loadSceneNow("characters")) << w.lastError();
    player = w->find("Player");
    monster = w->find("Monster")->getComponent<GameNpcController>();
    if (playerAt) player->transform().setPosition(*playerAt);
    rules().controls = false;
  }
  ScenePlayer& rules() { return *player->getComponent<ScenePlayer>(); }
  // The limit counts the world's own time, not the wall clock. The condition is tested once after
  // each frame, never before the first, so callers can sample positions in it; false means that
  // the time ran out, which some tests expect.
  template <class F>
  bool runUntil(double seconds, F&& done) {
    const double end = w->time().time + seconds;
    while (w->time().time < end) {
      w.frame();
      if (done()) return true;
    }
    return false;
  }
};

// Out of the way in the storeroom, which the locked door keeps the monster out of.
const Vec3 kStoreroom{7, 0, 5};

TEST(CharactersScene, TheMonsterPatrolsItsRouteInOrder) {
  Characters s(kStoreroom);
  NpcWaypointGroup* route = s.monster->waypointGroup.get();
  ASSERT_NE(route, nullptr);
  ASSERT_GE(route->count(), 5);
  std::vector<int> reached;
  int last = -1;
  bool throughShutDoor = false, inStoreroom = false;
  ASSERT_TRUE(s.runUntil(90.0, [&] {
    const Vec3 p = s.monster->transform().position();
    // The classroom door is opened before it is walked through; the locked one never is.
    if (std::abs(p.z - 2.0f) < 0.2f && p.x < -4.0f && !Log::contains("touchDOOR")) throughShutDoor = true;
    if (p.x > 0.3f && p.z > 2.3f) inStoreroom = true;
    const int now = s.monster->currentWaypoint();
    // With last at -1 the first frame only sets the starting point. Later a change of the current
    // waypoint means the previous one was just left, so the previous one is recorded, and five
    // departures give 0 to 4.
    if (last >= 0 && now != last) {
      EXPECT_LT(flatDistance(s.monster->transform().position(), route->point(last)), 0.8f) << "left " << last;
      reached.push_back(last);
    }
    last = now;
    return reached.size() >= 5;
  }));
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(Log::contains("touchPLAYER"));
  EXPECT_EQ(Log::count("touchDOOR"), 1u);
  EXPECT_FALSE(throughShutDoor);
  EXPECT_FALSE(inStoreroom);
}

TEST(CharactersScene, TheLockedDoorKeepsAHuntingMonsterOut) {
  Characters s(kStoreroom);
  // Once it is in the hall's east end, close by, a noise from behind the door.
  ASSERT_TRUE(s.runUntil(60.0, [&] { return s.monster->currentWaypoint() == 3; }));
  // The noise is reported at the player's own place in the storeroom, so the hunt leads to a point
  // beyond the locked door.
  s.w->find("NPC Manager")->getComponent<NpcRegistry>()->ReportNoise(s.player->transform().position());
  ASSERT_TRUE(s.monster->hunting);
  float closest = 100;
  for (int i = 0; i < 60 * 20; ++i) {
    s.w.frame();
    const Vec3 p = s.monster->transform().position();
    ASSERT_FALSE(p.x > 0.3f && p.z > 2.2f) << "in the storeroom at " << p.x << ", " << p.z;
    // Measured to a point at the door instead of to the player, so the test also fails if the
    // monster merely stayed away.
    closest = std::min(closest, flatDistance(p, {5, 0, 2}));
  }
  EXPECT_LT(closest, 2.5f) << "it came to the door";
  EXPECT_FALSE(Log::contains("touchDOOR"));
  EXPECT_FALSE(Log::contains("touchPLAYER"));
}

TEST(CharactersScene, ADroppedItemDrawsTheMonsterWhichLogsReturn) {
  Characters s(kStoreroom);
  s.w.runFor(1.0);
  // Dropped in the hall, well away from the player.
  s.player->transform().setPosition({-2, 0, -4});
  s.rules().Drop();
  // Kept apart because the rules' target is null by the end, while the marker's position is still
  // needed.
  GameObject* marker = s.rules().target.get();
  ASSERT_NE(marker, nullptr);
  s.player->transform().setPosition(kStoreroom);
  // At its next patrol step (it may be standing its second at a waypoint).
  ASSERT_TRUE(s.runUntil(2.0, [&] { return Log::contains("object"); }));
  ASSERT_TRUE(s.runUntil(40.0, [&] { return Log::contains("return"); }));
  EXPECT_LT(glm::distance(s.monster->transform().position(), marker->transform().position()), 1.0f);
  EXPECT_TRUE(s.rules().touchkeyFlag);
  EXPECT_EQ(s.rules().target.get(), nullptr);
}

TEST(CharactersScene, AVisiblePlayerInItsWayIsCaught) {
  Characters s(Vec3{-6, 0, -6.5});  // on the route, facing the monster's first leg
  ASSERT_TRUE(s.runUntil(20.0, [&] { return Log::contains("touchPLAYER"); }));
  EXPECT_LT(s.monster->distanceToPlayer(), 3.0f);
  EXPECT_TRUE(s.w->find("LosePanel")->activeSelf());
  EXPECT_TRUE(s.monster->transform().child(3)->gameObject().activeSelf()) << "the jump-scare view";
  EXPECT_FALSE(s.w->find("WeaponCamera")->activeSelf());
}

TEST(CharactersScene, APlayerHiddenInTheLockerBeforeHeIsSeenIsNotFound) {
  Characters s(Vec3{0.3f, 0, -6.8f});
  s.rules().Use();  // steps into the locker beside him
  ASSERT_TRUE(s.rules().hiddenFlag);
  float closest = 100;
  // Success is the full 40 s passing without a hunt or a catch; the same condition tracks the
  // nearest approach, which shows that the monster really came close.
  ASSERT_FALSE(s.runUntil(40.0, [&] {
    closest = std::min(closest, s.monster->distanceToPlayer());
    return s.monster->hunting || Log::contains("touchPLAYER");
  }));
  EXPECT_LT(closest, 3.0f) << "it walked right by";
  // Out again in its sight, and he is its.
  s.rules().Use();
  EXPECT_FALSE(s.rules().hiddenFlag);
}

TEST(CharactersScene, TheCompanionFollowsWhenToldAndTheKidKeepsItsOwnSpeed) {
  Characters s(Vec3{5, 0, -3});
  GameObject* bob = s.w->find("Bob");
  auto* companion = bob->getComponent<GameNpcController>();
  // Face him and use.
  s.player->transform().setEulerAngles({0, -90, 0});
  // The turn is split: yaw on the body, pitch on the head. A frame is stepped with the new pose
  // before Use().
  s.rules().head->transform().setLocalEulerAngles({12, 0, 0});
  s.w.frame();
  s.rules().Use();
  EXPECT_TRUE(companion->followPlayer);
  s.player->transform().setPosition({-4, 0, -5});
  s.w.runFor(6.0);
  EXPECT_LT(flatDistance(bob->transform().position(), s.player->transform().position()), 3.0f);
  auto* kid = s.w->find("Kid")->getComponent<GameNpcController>();
  EXPECT_FLOAT_EQ(kid->walkSpeed, 2.2f);
}

TEST(CharactersScene, TwoSpawnersReleaseTheWaveAfterTheWarmUp) {
  Characters s(kStoreroom);
  auto* west = s.w->find("SpawnerWest")->getComponent<NpcSpawner>();
  auto* east = s.w->find("SpawnerEast")->getComponent<NpcSpawner>();
  // The two checks bracket the release: none alive at 15 s, one from each spawner at 21 s.
  s.w.runFor(15.0);
  EXPECT_EQ(west->aliveCount() + east->aliveCount(), 0);
  s.w.runFor(6.0);
  EXPECT_EQ(west->aliveCount(), 1);
  EXPECT_EQ(east->aliveCount(), 1);
}

TEST(CharactersScene, MainOpensItFromTheDemoColumn) {
  ScopedPrefs scoped;
  test::TestWorld w;
  // Characters is not used here, since it would load the scene itself and skip the button.
  ASSERT_TRUE(test::pressOnMain(w.world(), "Canvas/DemoHub/SceneCharacters")) << w.lastError();
  EXPECT_EQ(w->activeScene().name, "characters");
}

}  // namespace
}  // namespace ah
