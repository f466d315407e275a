#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/physics/BoxCollider.h"
#include "game/world/AmmoPickup.h"
#include "game/world/DoorScript.h"
#include "engine/render/Light.h"
#include "kits/common/Flashlight.h"
#include "kits/fps/PlayerMover.h"
#include "tests/game/player/PlayerRig.h"
#include "tests/game/world/WorldFixture.h"

namespace ah {
namespace {

// A corridor locker as CONTENT builds it: the hiding object, the door effects object with its
// clips, the shut and the open door, and the player mover's seven places on the rig.
constexpr const char* kLocker = R"(
  {"name": "Locker_1", "position": [0, 0, 4], "children": [
    {"name": "Locker1_Hide", "tag": "Usable", "position": [0, 1.0, 0], "components": [
      {"type": "BoxCollider", "size": [0.6, 1.8, 0.5]},
      {"type": "AmmoPickup", "locker1": true, "FPSMainCamera": "FpsCamera",
       "loockscript1": "Locker_1/Locker1_DoorFX", "locker1door": "Locker_1/Locker1_DoorFX/Locker1_DoorShut",
       "locker1door2": "Locker_1/Locker1_DoorFX/Locker1_DoorOpen"}]},
    {"name": "Locker1_DoorFX", "components": [
      {"type": "DoorScript", "locker": true, "lockerobj": "Locker_1/Locker1_DoorFX/Locker1_DoorOpen",
       "doorSounds": {"open": "sounds/door_creak.wav", "closed": "sounds/locker_shut.wav"}}],
     "children": [
      {"name": "Locker1_DoorShut", "active": false},
      {"name": "Locker1_DoorOpen"}]}]},
  {"name": "Places", "children": [
    {"name": "P1", "position": [9, 0, 9]}, {"name": "P2", "position": [0, 0, 4]},
    {"name": "P3", "position": [9, 0, 8]}, {"name": "P4", "position": [9, 0, 7]},
    {"name": "P5", "position": [9, 0, 6]}, {"name": "P6", "position": [9, 0, 5]},
    {"name": "P7", "position": [9, 0, 3]}]}
)";

struct Hiding : test::PlayerRig {
  AmmoPickup* place = nullptr;
  Hiding() : PlayerRig(test::playerRigScene(kLocker)) {
    auto& mover = obj("FpsCamera").addComponent<PlayerMover>();
    for (int i = 1; i <= 7; ++i) mover.positions.emplace_back(&obj("Places/P" + std::to_string(i)).transform());
    mover.setEnabled(false);  // the cinematic leaves it off; hiding must still work
    place = obj("Locker_1/Locker1_Hide").getComponent<AmmoPickup>();
    w.frame();
  }
  GameObject& shut() { return obj("Locker_1/Locker1_DoorFX/Locker1_DoorShut"); }
  GameObject& open() { return obj("Locker_1/Locker1_DoorFX/Locker1_DoorOpen"); }
};

TEST(AmmoPickup, ALockerHidesThePlayerShutsItsDoorAndOpensItAgainWhenLeft) {
  Hiding h;
  h.place->gameObject().sendMessageUpwards("PickUpItem", MessageArg(&h.obj("Player")));
  FPSPlayer& p = h.player();
  EXPECT_TRUE(p.hidden);
  EXPECT_TRUE(h.place->hideON);
  EXPECT_TRUE(h.walker().crouched);
  EXPECT_TRUE(Log::contains("locker1"));
  EXPECT_TRUE(h.shut().activeSelf());
  EXPECT_FALSE(h.open().activeSelf());
  EXPECT_TRUE(p.buttonhidden->activeSelf());
  EXPECT_FALSE(p.walkbutton->activeSelf());
  EXPECT_FALSE(p.buttoncrouch->activeSelf());
  EXPECT_EQ(h.audio().count("locker_shut", AudioEvent::Play), 1u);
  // Taken to the mover's second place, with the view parked in the locker.
  EXPECT_NEAR(glm::distance(h.walker().transform().position(), Vec3(0, 0, 4)), 0, 0.05f);
  h.w.frames(3);
  Transform& rig = h.w->find("FpsCamera")->transform();
  EXPECT_EQ(rig.parent(), &h.place->transform());
  EXPECT_NEAR(glm::distance(rig.position(), h.place->transform().position()), 0, 1e-4f);

  // The drop button leaves; the locker plays its opening and swaps the doors back.
  h.tap(Key::G);
  h.w.frames(2);
  EXPECT_FALSE(p.hidden);
  EXPECT_FALSE(h.place->hideON);
  EXPECT_FALSE(h.shut().activeSelf());
  EXPECT_TRUE(h.open().activeSelf());
  EXPECT_EQ(h.audio().count("door_creak", AudioEvent::Play), 1u);
  EXPECT_EQ(rig.parent(), nullptr) << "the drop step takes the view out again";
}

// Shut in, the torch in the hand would glare off the door a hand's width away: it goes out
// while the player hides and comes back on as he leaves, unless it was off to begin with.
TEST(AmmoPickup, ALockerPutsTheTorchOutWhileThePlayerHidesInIt) {
  for (bool wasOn : {true, false}) {
    SCOPED_TRACE(wasOn ? "torch on" : "torch off");
    Hiding h;
    GameObject& torch = h.w->createObject("Torch");
    torch.transform().setParent(&h.obj("FpsCamera/Main Camera").transform(), false);
    Light& light = torch.addComponent<Light>();
    Flashlight& flashlight = torch.addComponent<Flashlight>();
    flashlight.startOn = wasOn;
    h.w.frame();
    ASSERT_EQ(light.enabled(), wasOn);

    h.place->PickUpItem();
    h.w.frames(2);
    EXPECT_FALSE(flashlight.isOn());
    EXPECT_FALSE(light.enabled());
    h.tap(Key::G);
    h.w.frames(2);
    ASSERT_FALSE(h.player().hidden);
    EXPECT_EQ(flashlight.isOn(), wasOn);
    EXPECT_EQ(light.enabled(), wasOn);
  }
}

TEST(AmmoPickup, EachHidingFlagLogsItsLineAndUsesItsPlace) {
  struct Case {
    const char* flag;
    int place;
    const char* log;
  };
  const Case cases[] = {{"hide1", 1, "hidden1"}, {"hide2", 3, "hidden2"}, {"hide3", 4, "hidden3"},
                        {"locker1", 2, "locker1"}, {"locker2", 5, "locker2"},
                        {"locker3", 6, "locker3"}, {"locker4", 7, "locker4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    Hiding h;
    h.place->locker1 = false;
    ASSERT_TRUE(test::TestWorld::setField(*h.place, c.flag, true));
    h.place->PickUpItem();
    EXPECT_TRUE(Log::contains(c.log));
    const Vec3 expected = h.obj("Places/P" + std::to_string(c.place)).transform().position();
    EXPECT_NEAR(glm::distance(h.walker().transform().position(), expected), 0, 0.05f);
  }
}

}  // namespace
}  // namespace ah
