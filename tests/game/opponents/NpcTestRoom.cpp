/*
 * Writes an NpcRoom out as scene text and loads it into a test world. json() lays down the floor,
 * the walls, the places and routes, the player and the monster, and merges the test's overrides
 * into the components of the last two. NpcRoomWorld loads that text, finds the two characters and
 * steps one frame. The door and the big brother are registered here so that scene text can name
 * their types.
 */
#include "tests/game/opponents/NpcTestRoom.h"

namespace ah::test {

// The strings are the names that scene text uses, so Opened and keySystem must stay as the tests
// write them.
void TestDoor::reflect(TypeBuilder<TestDoor>& t) {
  t.field("Opened", &TestDoor::Opened);
  t.field("keySystem", &TestDoor::keySystem);
  t.method("OpenDoor", &TestDoor::OpenDoor);
}
AH_REGISTER_COMPONENT(TestDoor);

void TestBigBrother::reflect(TypeBuilder<TestBigBrother>& t) {
  t.method("bigfollow", &TestBigBrother::bigfollow);
  t.method("bigwait", &TestBigBrother::bigwait);
}
AH_REGISTER_COMPONENT(TestBigBrother);

namespace {
using nlohmann::json;
json vec(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
}  // namespace

// The member's name hides the type json inside the class, so a using declaration in the body
// brings the type back. Names such as Route1 link the objects, so a renamed object has to be
// renamed wherever it is referred to.
std::string NpcRoom::json() const {
  using nlohmann::json;
  json objects = json::array();
  // Half a unit thick and centred at y = -0.25, the floor has its top at 0, the height of the
  // default route points.
  objects.push_back({{"name", "Floor"},
                     {"position", {0, -0.25, 0}},
                     {"scale", {24, 0.5, 24}},
                     {"components", {{{"type", "BoxCollider"}}, {{"type", "NavMeshGeometry"}}}}});
  // Each half is 11.2 wide around x = 6.4 or -6.4, so it runs from 0.8 to 12 on its side and
  // leaves a gap of 1.6 in the middle.
  if (doorway) {
    for (float side : {-1.0f, 1.0f}) {
      objects.push_back({{"name", side < 0 ? "WallWest" : "WallEast"},
                         {"position", {side * 6.4f, 1.5, 6}},
                         {"scale", {11.2, 3, 0.3}},
                         {"components", {{{"type", "BoxCollider"}}}}});
    }
  } else {
    objects.push_back({{"name", "Wall"},
                       {"position", {0, 1.5, 6}},
                       {"scale", {24, 3, 0.3}},
                       {"components", {{{"type", "BoxCollider"}}}}});
  }
  objects.push_back({{"name", "NPC Manager"}, {"components", {{{"type", "NpcRegistry"}}}}});
  objects.push_back({{"name", "ResetPlace1"}, {"position", {8, 0, -8}}});
  objects.push_back({{"name", "ResetPlace2"}, {"position", {-8, 0, -8}}});
  objects.push_back({{"name", "Lose"}, {"active", false}});
  objects.push_back({{"name", "WeaponCamera"}});
  json route1 = {{"name", "Route1"}, {"components", {{{"type", "NpcWaypointGroup"}}}}, {"children", json::array()}};
  route1["children"].push_back({{"name", "R1a"}, {"position", {8, 0, -10}}});
  route1["children"].push_back({{"name", "R1b"}, {"position", {10, 0, -4}}});
  objects.push_back(route1);
  json routeObj = {{"name", "Route"}, {"components", {{{"type", "NpcWaypointGroup"}}}}, {"children", json::array()}};
  for (size_t i = 0; i < this->route.size(); ++i) {
    routeObj["children"].push_back({{"name", "W" + std::to_string(i)}, {"position", vec(this->route[i])}});
  }
  objects.push_back(routeObj);

  json playerComp = {{"type", "ScenePlayer"},
                     {"controls", false},
                     {"resetpos1", "ResetPlace1"},
                     {"resetpos2", "ResetPlace2"},
                     {"waypointGroup1", "Route1"},
                     {"waypointGroup2", "Route1"},
                     {"lose", "Lose"},
                     {"weaponCameraObj", "WeaponCamera"}};
  // update() overwrites keys that are already there, so the test's values win over these defaults.
  playerComp.update(player);
  objects.push_back({{"name", "Player"},
                     {"tag", "Player"},
                     {"layer", 8},
                     {"position", vec(playerAt)},
                     {"components", {{{"type", "CharacterMover"}, {"center", {0, 1, 0}}, {"radius", 0.4}}, playerComp}}});

  json npcComp = {{"type", "GameNpcController"}, {"attackRange", 20.0}};
  // Without a route the controller is given no group, though an empty Route object still exists.
  if (!this->route.empty()) npcComp["waypointGroup"] = "Route";
  npcComp.update(monster);
  // Tests fetch the jump-scare view as child(3), so new children belong after it.
  json children = json::array();
  children.push_back({{"name", "Body"}});
  children.push_back({{"name", "Head"}});
  children.push_back({{"name", "Hands"}});
  children.push_back({{"name", "JumpScare"}, {"active", false}, {"components", {{{"type", "Camera"}}}}});
  children.push_back({{"name", "Reach"},
                      {"layer", 20},
                      {"components", {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.9}, {"center", {0, 1, 0}}}}}});
  objects.push_back({{"name", "Monster"},
                     {"position", vec(monsterAt)},
                     {"layer", 13},
                     {"components",
                      {{{"type", "NavMeshAgent"}, {"radius", 0.4}},
                       {{"type", "RigidBody"}, {"isKinematic", true}},
                       {{"type", "CapsuleCollider"}, {"center", {0, 1, 0}}, {"radius", 0.4}},
                       npcComp}},
                     {"children", children}});
  for (const auto& o : extra) objects.push_back(o);
  return json{{"objects", objects}}.dump();
}

NpcRoomWorld::NpcRoomWorld(const NpcRoom& room) {
  if (!w.loadSceneText(room.json())) {
    ADD_FAILURE() << w.lastError();
    return;
  }
  player = w->find("Player");
  monster = w->find("Monster");
  // Tests first look at the world after this frame, so whatever must hold earlier has to be in the
  // room.
  w.frame();
}

}  // namespace ah::test
