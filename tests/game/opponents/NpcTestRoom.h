#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/opponents/GameNpcController.h"
#include "game/opponents/ScenePlayer.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// A door as the characters' rules see one: `Opened`, a key system, `OpenDoor`.
struct TestKeySystem {
  bool enabled = false;
  bool isUnlock = false;
  static void reflect(RecordBuilder<TestKeySystem>& b) {
    b.field("enabled", &TestKeySystem::enabled);
    b.field("isUnlock", &TestKeySystem::isUnlock);
  }
};

class TestDoor : public Behaviour {
  AH_COMPONENT(TestDoor, Behaviour)

 public:
  bool Opened = false;
  TestKeySystem keySystem;
  int opens = 0;
  void OpenDoor() {
    Opened = true;
    ++opens;
  }
};

// The companion's answer to follow-or-stay orders.
class TestBigBrother : public Behaviour {
  AH_COMPONENT(TestBigBrother, Behaviour)

 public:
  int follows = 0;
  int waits = 0;
  void bigfollow() { ++follows; }
  void bigwait() { ++waits; }
};

// A 24 m square floor with a wall across it at z = 6 (nothing sees through it), the registry,
// the player at `playerAt` and a monster at `monsterAt` facing +z, with a jump-scare child at
// index 3 and a trigger volume for doors. `monster` fields are merged into its controller.
struct NpcRoom {
  Vec3 playerAt{0, 0, 0};
  Vec3 monsterAt{0, 0, -8};
  nlohmann::json monster = nlohmann::json::object();
  nlohmann::json player = nlohmann::json::object();
  nlohmann::json extra = nlohmann::json::array();  // more objects
  std::vector<Vec3> route;                           // the monster's waypoints, when any
  bool doorway = false;                              // a 1.6 m gap in the wall at x = 0

  std::string json() const;
};

// Loads the room and runs one frame; the monster and player are found by name.
struct NpcRoomWorld {
  TestWorld w;
  GameObject* player = nullptr;
  GameObject* monster = nullptr;
  explicit NpcRoomWorld(const NpcRoom& room);
  ScenePlayer& rules() const { return *player->getComponent<ScenePlayer>(); }
  GameNpcController& npc() const { return *monster->getComponent<GameNpcController>(); }
  // Runs until `done` holds or `seconds` of game time pass; true when it held.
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

}  // namespace ah::test
