/*
 * Tests how messages travel through a small object tree and how components are looked up by type,
 * by base type name and across parents and children. The tree comes from the shared fixture, and
 * the Receiver on each object records the calls it gets. Each message case runs in its own world,
 * so calls recorded by one cannot show up in another.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/CoreFixture.h"

namespace ah {
namespace {

using test::all;
using test::makeTree;
using test::Receiver;
using test::Tree;

TEST(Messages, TravelUpAndDown) {
  struct Case {
    const char* what;
    std::function<void(const Tree&)> send;
    std::vector<std::string> expected;
  };
  // Expected calls are named by object, so a case shows exactly who was reached. With mid
  // inactive, the broadcast from root also misses leaf, which is still on itself but sits below
  // mid.
  const std::vector<Case> cases = {
      {"to one object", [](const Tree& t) { t.mid->sendMessage("PickUpItem"); }, {"mid:PickUpItem"}},
      {"upwards from a leaf through every parent",
       [](const Tree& t) { t.leaf->sendMessageUpwards("PickUpItem", MessageArg(t.other)); },
       {"root:PickUpItem", "mid:PickUpItem", "leaf:PickUpItem"}},
      {"broadcast to all children", [](const Tree& t) { t.root->broadcastMessage("ApplyDamage", 2.5f); },
       {"root:ApplyDamage", "mid:ApplyDamage", "leaf:ApplyDamage", "other:ApplyDamage"}},
      {"no receiver is fine", [](const Tree& t) { t.root->broadcastMessage("NobodyListens"); }, {}},
      {"an object argument", [](const Tree& t) { t.leaf->sendMessage("Hit", MessageArg(t.other)); },
       {"leaf:Hit by other"}},
      {"inactive objects take none",
       [](const Tree& t) {
         t.mid->setActive(false);
         t.root->broadcastMessage("PickUpItem");
       },
       {"root:PickUpItem", "other:PickUpItem"}},
  };
  for (const auto& c : cases) {
    test::TestWorld w;
    Tree t = makeTree(w);
    c.send(t);
    auto got = all(t);
    // Both lists are sorted, so the test fixes who gets a message and how often, but not in which
    // order.
    std::sort(got.begin(), got.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << c.what;
  }
}

TEST(Messages, HandlerNeedingAnArgumentIsSkippedWithAWarning) {
  test::TestWorld w;
  Tree t = makeTree(w);
  // ApplyDamage takes a float and none is sent, so the handler must not run with a made-up value.
  t.leaf->sendMessage("ApplyDamage");
  EXPECT_TRUE(all(t).empty());
  EXPECT_EQ(Log::entries().back().level, LogLevel::Warning);
}

TEST(Components, LookupsOnSelfChildrenAndParents) {
  test::TestWorld w;
  Tree t = makeTree(w);
  t.leaf->setActive(false);
  // With leaf inactive the search finds root, mid and other; passing true counts leaf as well.
  EXPECT_EQ(t.root->getComponentsInChildren<Receiver>().size(), 3u);
  EXPECT_EQ(t.root->getComponentsInChildren<Receiver>(true).size(), 4u);
  // The search upwards begins at the object itself, so leaf finds its own Receiver although it is
  // inactive. From mid the same rule gives two: mid and root.
  EXPECT_EQ(t.leaf->getComponentInParent<Receiver>(), t.leaf->getComponent<Receiver>());
  EXPECT_EQ(t.mid->getComponentsInParent<Receiver>().size(), 2u);
  EXPECT_NE(t.root->getComponent("Behaviour"), nullptr) << "lookup by a base type name";
}

}  // namespace
}  // namespace ah
