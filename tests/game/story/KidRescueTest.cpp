/*
 * Checks the kid's story objects: the random choice of his spot, the hint near him, the exit that
 * records him, and a pair of zones that arm the player's resets. The trigger tests move a tagged
 * object into a zone, let a few frames pass so that physics reports the entry, and move it out
 * again so that the next visit counts as a new one. Results are read from active flags,
 * preferences and the player's fields.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/story/kidinfo.h"
#include "game/story/kidposition.h"
#include "game/story/kidscape.h"
#include "game/story/selectposvorrick.h"
#include "tests/game/player/PlayerRig.h"

namespace ah::test {
namespace {

// Each start has its own fixed seed, so the counts repeat from run to run. Of 400 starts each spot
// should get about 100; the strict bounds accept 61 to 139.
TEST(kidposition, EachSpotComesUpAboutAQuarterOfTheTime) {
  std::array<int, 4> chosen{};
  constexpr int kStarts = 400;
  for (int seed = 1; seed <= kStarts; ++seed) {
    TestWorld w(1.0f / 60, static_cast<uint64_t>(seed));
    ASSERT_TRUE(w.loadSceneText(R"({"objects": [
        {"name": "K1", "active": false}, {"name": "K2", "active": false}, {"name": "K3", "active": false}, {"name": "K4", "active": false},
        {"name": "Spots", "components": [{"type": "kidposition", "kid": "K1", "kid2": "K2", "kid3": "K3", "kid4": "K4"}]}]})"));
    int active = 0;
    for (int i = 0; i < 4; ++i) {
      if (w->find(fmt::format("K{}", i + 1))->activeSelf()) {
        ++chosen[static_cast<size_t>(i)];
        ++active;
      }
    }
    // No frame is run between loading and this check, so the choice has to be made as the scene
    // loads, and it must leave exactly one spot active.
    ASSERT_EQ(active, 1) << "seed " << seed;
  }
  for (int n : chosen) {
    EXPECT_GT(n, kStarts / 4 - 40);
    EXPECT_LT(n, kStarts / 4 + 40);
  }
}

// A kinematic visitor moved in and out of the zones; its tag is the case's.
struct Zones {
  TestWorld w{0.02f};
  GameObject* visitor = nullptr;
  // The zones are pasted in front of the visitor with a comma after them, so the text must hold at
  // least one object and no trailing comma. Frame and physics step are both 0.02 seconds, which
  // gives one step a frame.
  explicit Zones(const std::string& objects) {
    w->time().fixedDeltaTime = 0.02f;
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [)" + objects + R"(,
      {"name": "Visitor", "position": [0, 0, 50], "components": [{"type": "SphereCollider", "radius": 0.3},
         {"type": "RigidBody", "isKinematic": true, "useGravity": false}]}]})"))
        << w.lastError();
    visitor = w->find("Visitor");
    w.frame();
  }
  // The tag is set before the move, since the zone judges the visitor on entry. The whole trip
  // takes four frames, 0.08 seconds.
  void visit(Vec3 at, const char* tag) {
    visitor->setTag(tag);
    visitor->transform().setPosition(at);
    w.frames(2);
    visitor->transform().setPosition({0, 0, 50});
    w.frames(2);
  }
};

TEST(kidinfo, OnlyThePlayersSensorShowsTheHintForTenSecondsPerEntry) {
  Zones z(R"({"name": "Info", "active": false}, {"name": "Signal", "active": false},
    {"name": "Hint", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
      {"type": "kidinfo", "info": "Info", "signal": "Signal"}]})");
  z.visit({0, 0, 0}, "Player");
  EXPECT_FALSE(z.w->find("Info")->activeSelf()) << "the capsule's tag does not count";
  z.visit({0, 0, 0}, "Player1");
  EXPECT_TRUE(z.w->find("Info")->activeSelf());
  EXPECT_TRUE(z.w->find("Signal")->activeSelf());
  z.w.runFor(5.0);
  z.visit({0, 0, 0}, "Player1");  // a second entry five seconds later
  // This run ends about 10.2 seconds after the first entry but 5.2 after the second, so a hint
  // still showing would mean that the second entry had restarted the wait.
  z.w.runFor(5.1);
  EXPECT_FALSE(z.w->find("Info")->activeSelf()) << "ten seconds after the first entry";
  EXPECT_TRUE(z.w->find("Signal")->activeSelf()) << "the marker stays";
}

TEST(kidscape, TheKidIsRecordedAndTakenOutOthersPassThrough) {
  ScopedPrefs store;
  Zones z(R"({"name": "Exit", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "kidscape"}]})");
  for (const char* other : {"Player", "NPC", "kid"}) {
    z.visit({0, 0, 0}, other);
    EXPECT_EQ(prefs().getInt("Kid"), 0) << other;
  }
  // The kid: an agent and five children, the fourth and fifth switched off at the exit.
  GameObject& kid = *z.visitor;
  kid.addComponent<NavMeshAgent>();
  for (int i = 0; i < 5; ++i) z.w.make("Part" + std::to_string(i), &kid);
  // The second pass finds the agent and the two children already off and must end the same way.
  for (int pass = 0; pass < 2; ++pass) {
    kid.setTag("kid1");
    // The move is done by hand because visit would put the kid back at z 50 before his new
    // position could be checked.
    kid.transform().setPosition({0, 0, 0});
    z.w.frames(2);
    EXPECT_EQ(prefs().getInt("Kid"), 1);
    EXPECT_FALSE(kid.getComponent<NavMeshAgent>()->enabled());
    const Vec3 at = kid.transform().position();
    EXPECT_EQ(at, Vec3(-27, 0, 143)) << "pass " << pass;
    EXPECT_TRUE(kid.transform().child(2)->gameObject().activeSelf());
    EXPECT_FALSE(kid.transform().child(3)->gameObject().activeSelf());
    EXPECT_FALSE(kid.transform().child(4)->gameObject().activeSelf());
    kid.transform().setPosition({0, 0, 50});
    z.w.frames(2);
  }
}

// The zone pair on the player's rig: each entry arms its reset and hands over to the other zone.
TEST(selectposvorrick, ThePairAlternatesAndArmsThePlayersResets) {
  const std::string zones = R"(,
    {"name": "Zone1", "position": [10, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 3, 2], "center": [0, 1, 0], "isTrigger": true},
      {"type": "selectposvorrick", "reset1": true, "reset1obj": "Zone1", "reset2obj": "Zone2"}]},
    {"name": "Zone2", "position": [-10, 0, 0], "active": false, "components": [{"type": "BoxCollider", "size": [2, 3, 2], "center": [0, 1, 0], "isTrigger": true},
      {"type": "selectposvorrick", "reset2": true, "reset1obj": "Zone1", "reset2obj": "Zone2"}]},
    {"name": "Both", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "size": [2, 3, 2], "center": [0, 1, 0], "isTrigger": true},
      {"type": "selectposvorrick", "reset1": true, "reset2": true, "reset1obj": "Zone1", "reset2obj": "Zone2"}]},
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]})";
  // substr(1) drops the comma that the zone list starts with.
  PlayerRig rig(playerRigScene(zones.substr(1) + ",\n  {\"name\": \"Spare\"}"));
  auto* zone1 = rig.w->find("Zone1")->getComponent<selectposvorrick>();
  ASSERT_NE(zone1->FPSPlayerComponent.get(), nullptr) << "found through the main camera's rig";
  GameObject& player = *rig.w->find("Player");
  // Three frames in the zone let the entry be reported; z -20 lies clear of the three zones, so
  // each walk is a separate entry.
  auto walkInto = [&](Vec3 at) {
    player.transform().setPosition(at);
    rig.w.frames(3);
    player.transform().setPosition({0, 0, -20});
    rig.w.frames(3);
  };
  walkInto({-10, 0, 0});
  EXPECT_FALSE(rig.player().reset2vorrick) << "the inactive zone does nothing";
  walkInto({10, 0, 0});
  EXPECT_TRUE(rig.player().reset1vorrick);
  EXPECT_FALSE(rig.w->find("Zone1")->activeSelf());
  EXPECT_TRUE(rig.w->find("Zone2")->activeSelf());
  walkInto({-10, 0, 0});
  EXPECT_TRUE(rig.player().reset2vorrick);
  EXPECT_TRUE(rig.w->find("Zone1")->activeSelf());
  // Cleared by hand, since flags left from the earlier entries would otherwise satisfy the checks
  // after the third zone.
  rig.player().reset1vorrick = rig.player().reset2vorrick = false;
  walkInto({0, 0, 10});
  EXPECT_TRUE(rig.player().reset1vorrick);
  EXPECT_TRUE(rig.player().reset2vorrick);
  // The two handovers pull in opposite directions, so the order shows: reset2's has to come last,
  // turning Zone1 on and Zone2 off.
  EXPECT_TRUE(rig.w->find("Zone1")->activeSelf()) << "both flags: zone 1 ends active";
  EXPECT_FALSE(rig.w->find("Zone2")->activeSelf());
}

}  // namespace
}  // namespace ah::test
