/*
 * Checks which items an inventory accepts and what it finds again in the preference store. The
 * scoped in-memory store outlives the worlds inside a test, so a new TestWorld stands for the next
 * run of the game and loads what the previous one saved.
 */
#include <gtest/gtest.h>

#include "engine/core/PreferenceStore.h"
#include "kits/horror/InventoryManager.h"
#include "kits/horror/StoreWipe.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

// The object stays inactive until capacity is set, so the limit is in place when the component
// wakes.
InventoryManager& inventory(TestWorld& w, int capacity = 3) {
  GameObject& o = w.make("Inventory");
  o.setActive(false);
  auto& inv = o.addComponent<InventoryManager>();
  inv.capacity = capacity;
  o.setActive(true);
  return inv;
}

TEST(InventoryManager, HoldsEachItemOnceUpToItsCapacity) {
  ScopedPrefs scoped(PreferenceStore::inMemory());
  TestWorld w;
  auto& inv = inventory(w);
  EXPECT_TRUE(inv.AddItem("fuse"));
  EXPECT_FALSE(inv.AddItem("fuse")) << "held already";
  EXPECT_TRUE(inv.AddItem("battery"));
  EXPECT_TRUE(inv.AddItem("crank"));
  EXPECT_FALSE(inv.AddItem("gear")) << "full";
  EXPECT_FALSE(inv.AddItem("")) << "no name";
  // The stored list is split at newlines, so this name would come back as two items.
  EXPECT_FALSE(inv.AddItem("two\nlines"));
  EXPECT_TRUE(inv.HasItem("battery"));
  EXPECT_TRUE(inv.RemoveItem("battery"));
  EXPECT_FALSE(inv.RemoveItem("battery"));
  EXPECT_TRUE(inv.AddItem("gear"));
  EXPECT_EQ(inv.items(), (std::vector<std::string>{"fuse", "crank", "gear"}));
}

TEST(InventoryManager, KeepsItsItemsUnderItsOwnKeyBetweenRunsUntilTheStoreIsWiped) {
  ScopedPrefs scoped(PreferenceStore::inMemory());
  {
    TestWorld w;
    auto& inv = inventory(w);
    inv.AddItem("fuse");
    inv.AddItem("crank");
  }
  prefs().setInt("mode", 2);  // the game's keys are not its business
  {
    TestWorld w;
    EXPECT_EQ(inventory(w).items(), (std::vector<std::string>{"fuse", "crank"}));
  }
  // A damaged list keeps what it can.
  prefs().setString("horrorkit.inventory", "fuse\n\nfuse\ncrank\nbattery\ngear");
  {
    TestWorld w;
    // The blank line and the second fuse are dropped, then the capacity of 3 cuts off gear.
    EXPECT_EQ(inventory(w).items(), (std::vector<std::string>{"fuse", "crank", "battery"}));
  }
  {
    TestWorld w;
    w.make("wipe").addComponent<StoreWipe>();
    // The wipe needs its frame before the inventory is made; otherwise the stored list could be
    // loaded first.
    w.frame();
    EXPECT_TRUE(inventory(w).items().empty());
  }
  EXPECT_EQ(prefs().getInt("mode"), 0);
}

}  // namespace
}  // namespace ah
