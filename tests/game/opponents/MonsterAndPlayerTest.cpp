#include <gtest/gtest.h>

#include <string>

#include "game/opponents/GameNpcController.h"
#include "tests/game/player/PlayerRig.h"

namespace ah {
namespace {

// The game's player rig at the origin and a monster `distance` metres in front of it, looking
// at it, with the jump-scare child at index 3.
std::string monsterFacingPlayer(float distance) {
  return test::playerRigScene(R"(
  {"name": "NPC Manager", "components": [{"type": "NpcRegistry"}]},
  {"name": "Marker", "position": [6, 0.05, -6]},
  {"name": "Monster", "layer": 13, "position": [0, 0, )" + std::to_string(-distance) + R"(], "components": [
    {"type": "NavMeshAgent", "radius": 0.35},
    {"type": "RigidBody", "isKinematic": true, "useGravity": false},
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
    {"type": "GameNpcController", "attackRange": 15, "waypointGroup": "Route"}],
   "children": [{"name": "Model"}, {"name": "Reach"}, {"name": "Glow"}, {"name": "JumpScare", "active": false}]},
  {"name": "Route", "components": [{"type": "NpcWaypointGroup"}], "children": [
    {"name": "A", "position": [0, 0, -8]}, {"name": "B", "position": [1, 0, -8]}]})");
}

// The rules reach the game's own player component: its concealment, its defeat panel, its
// noise marker.
TEST(MonsterAndPlayer, TheRulesReadTheGamesPlayer) {
  {
    SCOPED_TRACE("in plain view");
    test::PlayerRig rig(monsterFacingPlayer(2.5f));
    rig.w.runFor(1.0);
    EXPECT_TRUE(Log::contains("touchPLAYER"));
    EXPECT_TRUE(rig.obj("Hud/Lose").activeSelf());
  }
  {
    SCOPED_TRACE("hidden");
    test::PlayerRig rig(monsterFacingPlayer(2.5f), false);
    rig.player().hidden = true;
    rig.w.runFor(2.0);
    EXPECT_FALSE(Log::contains("touchPLAYER"));
    EXPECT_FALSE(rig.obj("Hud/Lose").activeSelf());
  }
  {
    SCOPED_TRACE("a noise marker, the player far off");
    test::PlayerRig rig(monsterFacingPlayer(8.0f), false);
    rig.player().hidden = true;
    rig.player().target = rig.w->find("Marker");
    rig.w.runFor(1.0);
    EXPECT_TRUE(Log::contains("object"));
    rig.w.runFor(10.0);
    EXPECT_FALSE(Log::contains("returnhidden")) << "he hides far from the marker";
    EXPECT_TRUE(Log::contains("return"));
    EXPECT_TRUE(rig.player().touchkey);
    EXPECT_EQ(rig.player().target.get(), nullptr);
  }
}

}  // namespace
}  // namespace ah
