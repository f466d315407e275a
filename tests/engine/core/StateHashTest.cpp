/*
 * Checks that the hash of a world's state changes in the right part, and only there, when
 * something in the world or the preference store changes. A small room of four objects is built,
 * hashed, changed and hashed again, and the transforms, store and flags parts are compared one by
 * one. A second test builds the same state in another order and expects the same hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateHash.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

namespace ah {

// Has no fields to reflect; it gives the room a component whose enabled flag can be switched.
class HashProbe : public Behaviour {
  AH_COMPONENT(HashProbe, Behaviour)
};
void HashProbe::reflect(TypeBuilder<HashProbe>&) {}
AH_REGISTER_COMPONENT(HashProbe);

namespace {

using test::TestWorld;

// Roots Door (children Hinge, Panel with a probe) and Lamp.
struct Room {
  GameObject* door;
  GameObject* hinge;
  GameObject* panel;
  GameObject* lamp;
  HashProbe* probe;
};

Room build(TestWorld& w, bool lampFirst = false) {
  Room r{};
  // Only the order of the two roots depends on lampFirst; Hinge is made before Panel either way.
  if (lampFirst) r.lamp = &w.make("Lamp");
  r.door = &w.make("Door");
  r.hinge = &w.make("Hinge", r.door);
  r.panel = &w.make("Panel", r.door);
  if (!lampFirst) r.lamp = &w.make("Lamp");
  r.door->transform().setLocalPosition({1, 0, 2});
  r.hinge->transform().setLocalPosition({0.5f, 0, 0});
  r.panel->transform().setLocalPosition({0, 1, 0});
  r.probe = &r.panel->addComponent<HashProbe>();
  return r;
}

TEST(StateHash, EachPartFollowsWhatItCovers) {
  // The values are separate bits, so a row could name several parts by or-ing them, and 0 means
  // that no part may change.
  enum Part { Transforms = 1, Store = 2, Flags = 4 };
  struct Case {
    const char* what;
    std::function<void(Room&)> change;
    int parts;
  };
  const Case cases[] = {
      {"nothing", [](Room&) {}, 0},
      {"a child moves by one step of a float",
       [](Room& r) {
         Vec3 p = r.hinge->transform().localPosition();
         // The smallest possible change, from 0.5 to the next float above it, must already show,
         // so positions cannot be rounded before hashing.
         p.x = std::nextafter(p.x, 1.0f);
         r.hinge->transform().setLocalPosition(p);
       },
       Transforms},
      {"a root turns",
       [](Room& r) { r.lamp->transform().setLocalRotation(Quat(Vec3(0, 0.3f, 0))); },
       Transforms},
      {"a child grows", [](Room& r) { r.panel->transform().setLocalScale({1, 2, 1}); }, Transforms},
      // A sum of positions alone would not see two objects trade places.
      {"two siblings trade places",
       [](Room& r) {
         const Vec3 a = r.hinge->transform().localPosition();
         r.hinge->transform().setLocalPosition(r.panel->transform().localPosition());
         r.panel->transform().setLocalPosition(a);
       },
       Transforms},
      {"an object is deactivated", [](Room& r) { r.hinge->setActive(false); }, Flags},
      {"a component is disabled", [](Room& r) { r.probe->setEnabled(false); }, Flags},
      {"a key is written", [](Room&) { prefs().setInt("level", 3); }, Store},
      {"a key changes type, not value", [](Room&) { prefs().setFloat("coins", 5); }, Store},
      {"a key is deleted", [](Room&) { prefs().deleteKey("coins"); }, Store},
  };
  for (const Case& c : cases) {
    ScopedPrefs scoped;
    prefs().setInt("coins", 5);
    TestWorld w;
    Room room = build(w);
    // No frame runs between the two hashes, so only the row's change can tell them apart. The row
    // "nothing" shows that hashing twice gives the same result.
    const WorldStateHash before = hashWorldState(w.world(), prefs());
    c.change(room);
    const WorldStateHash after = hashWorldState(w.world(), prefs());
    EXPECT_EQ(before.transforms != after.transforms, (c.parts & Transforms) != 0) << c.what;
    EXPECT_EQ(before.store != after.store, (c.parts & Store) != 0) << c.what;
    EXPECT_EQ(before.flags != after.flags, (c.parts & Flags) != 0) << c.what;
  }
}

TEST(StateHash, OrderOfRootsAndKeysDoesNotCount) {
  // Declared outside the two blocks so that the first world and its preferences are gone before
  // the second are made.
  WorldStateHash first, second;
  {
    ScopedPrefs scoped;
    prefs().setInt("a", 1);
    prefs().setString("b", "two");
    TestWorld w;
    build(w, false);
    first = hashWorldState(w.world(), prefs());
  }
  {
    ScopedPrefs scoped;
    prefs().setString("b", "two");
    prefs().setInt("a", 1);
    TestWorld w;
    build(w, true);
    second = hashWorldState(w.world(), prefs());
  }
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace ah
