/*
 * Checks camera buttons, a climb trigger and a bloom switch inside small test worlds, with no real
 * level loaded. Input reaches the camera button in three ways: scripted touches that pass through
 * the touch manager, messages sent by name, and direct calls on the handlers. A world has to run a
 * frame before links filled at start can be read, so the tests build objects, step frames, then
 * compare state. The trigger and bloom tests repeat their checks from a fresh or reset state, so
 * one case cannot pass on the leftovers of another.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationState.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text3D.h"
#include "game/world/CameraMovement.h"
#include "game/world/DoorScript.h"
#include "kits/horror/Keypad.h"
#include "game/world/EdgeClimbTriggerActivate.h"
#include "game/world/HotelController.h"
#include "kits/horror/TouchManager.h"
#include "kits/imagefx/BloomEffect.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

std::shared_ptr<AnimationClip> leftCameraClip() {
  std::string error;
  // The single curve slides local x from 0 to -3 over 2 seconds. Its empty path targets the object
  // that holds the Animation, here the camera itself.
  auto clip = AnimationClip::fromJson(
      {{"name", "leftcamera"},
       {"wrapMode", "Once"},
       {"curves", {{{"path", ""}, {"property", "localPosition.x"}, {"keys", {{0, 0}, {2, -3}}}}}}},
      "leftcamera", "test", error);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns the clip.
  EXPECT_TRUE(clip) << error;
  return clip;
}

// A main camera with the "leftcamera" move, and a camera button of the given type in front of
// it, pressed through the touch manager.
struct CameraRig {
  // The world owns the objects behind the raw pointers below, so they are valid only while the rig
  // lives.
  TestWorld w;
  Animation* animation = nullptr;
  CameraMovement* button = nullptr;
  // Shared with the input system, so a test can go on adding events after the rig is built.
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();

  explicit CameraRig(int type) {
    Screen::setSize(1280, 720);
    GameObject& cam = w.make("Main Camera");
    cam.setTag("MainCamera");
    Camera& camera = cam.addComponent<Camera>();
    animation = &cam.addComponent<Animation>();
    animation->addClip(leftCameraClip());
    w.make("touch").addComponent<TouchManager>();
    GameObject& b = w.make("camera button");
    // Straight ahead of the camera, which keeps its default pose, so a touch at the middle of the
    // screen lands on this box.
    b.transform().setPosition({0, 0, 4});
    b.addComponent<BoxCollider>();
    button = &b.addComponent<CameraMovement>();
    button->buttonType = type;
    button->CameraMove = &camera;
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1280, 720});
    input.setScript(script);
  }
  AnimationState& move() { return *animation->state("leftcamera"); }
  void touch(uint64_t frame, InputEvent::Type phase) {
    // 640 and 360 are half of the 1280 by 720 screen set in the constructor.
    script->add(frame, InputEvent::touch(phase, 1, {640, 360}));
  }
};

TEST(CameraMovement, OnlyTheReleaseOfTheCameraButtonPlaysTheMoveEachTimeFromTheStart) {
  CameraRig r(CameraMovement::kCameraButton);
  r.touch(2, InputEvent::Type::TouchBegan);
  r.w.frames(3);
  EXPECT_FALSE(r.animation->isPlaying("leftcamera"));  // pressing does nothing
  EXPECT_TRUE(r.button->canPress);

  // Frame numbers count from the start of the world: 3 frames have run, so frame 4 is the first of
  // the next 31, leaving about 30 for the move.
  r.touch(4, InputEvent::Type::TouchEnded);
  r.w.frames(31);  // half a second into the move
  ASSERT_TRUE(r.animation->isPlaying("leftcamera"));
  EXPECT_GT(r.move().time(), 0.4f);

  // A mouse release mid-move starts it again; so does a release while presses are refused.
  r.button->canPress = false;
  r.button->gameObject().sendMessage("OnCustomMouseUp");
  // No frame has run since the message, so the time is exactly 0 if the move was rewound.
  EXPECT_FLOAT_EQ(r.move().time(), 0.0f);
  EXPECT_TRUE(r.animation->isPlaying("leftcamera"));
  // Moves the time off 0; otherwise the next check could not tell a press that rewinds the move
  // from one that leaves it alone.
  r.w.frame();
  r.button->gameObject().sendMessage("OnCustomMouseDown");
  EXPECT_GT(r.move().time(), 0.0f);
}

TEST(CameraMovement, KeypadKeysTypeAndConfirmWithoutMovingTheCamera) {
  // A keypad guarding a door, and one camera-movement button of each keypad type.
  CameraRig r(CameraMovement::kCameraButton);
  GameObject& doorObject = r.w.make("Door_Storeroom");
  auto& door = doorObject.addComponent<DoorScript>();
  GameObject& pad = r.w.make("Keypad");
  auto& keypad = pad.addComponent<Keypad>();
  keypad.code = "58";
  keypad.guarded = &doorObject;
  auto& display = r.w.make("Display", &pad).addComponent<Text3D>();
  keypad.display = &display;
  // The links are set before the next frame, when each key looks up the Keypad on its pad object.
  // Types 0, 1 and 2 are numeric, backspace and confirm.
  auto key = [&](int type, int value) -> CameraMovement& {
    auto& b = r.w.make("key").addComponent<CameraMovement>();
    b.buttonType = type;
    b.buttonValue = value;
    b.numPadInteractObj = &pad;
    // Keys get a working camera too, so a camera that stays still is due to their type and not to
    // a missing link.
    b.CameraMove = r.button->CameraMove;
    return b;
  };
  CameraMovement& five = key(0, 5);
  CameraMovement& eight = key(0, 8);
  CameraMovement& back = key(1, 0);
  CameraMovement& confirm = key(2, 0);
  r.w.frame();
  EXPECT_EQ(five.numPadInteractComp.get(), &keypad) << "the keypad link is filled at start";
  // The display goes "8", empty, "5", "58": the backspace removes the wrong first digit.
  eight.OnTouchUp();
  back.OnCustomMouseUp();
  five.OnTouchUp();
  eight.OnTouchUp();
  EXPECT_EQ(display.text, "58");
  // The full code is already typed here, yet the door waits for the confirm key.
  EXPECT_FALSE(door.Opened);
  confirm.OnTouchUp();
  EXPECT_TRUE(door.Opened);
  EXPECT_FALSE(r.animation->isPlaying("leftcamera"));

  // A camera button without a camera does nothing.
  r.button->CameraMove = nullptr;
  r.button->gameObject().sendMessage("OnTouchUp");
  EXPECT_FALSE(r.animation->isPlaying("leftcamera"));
}

TEST(CameraMovement, FindsItsAudioSourceAndKeepsTheKeypadLayout) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "key", "components": [{"type": "AudioSource"}, {"type": "CameraMovement", "canPress": false}]}]})"))
      << w.lastError();
  w.frame();
  auto* c = w->find("key")->getComponent<CameraMovement>();
  // The scene text sets this to false, so start-up must have turned it back on.
  EXPECT_TRUE(c->canPress);
  EXPECT_EQ(c->audioSourceComp.get(), w->find("key")->getComponent<AudioSource>());
  // The scene gives no layout, so these values come from the component itself. The position in
  // this list is the number used as buttonType.
  EXPECT_EQ(c->buttonTypeArray,
            (std::vector<std::string>{"Numeric", "Backspace", "Confirm", "Exit"}));
  EXPECT_EQ(c->buttonValueArray.size(), 10u);
  EXPECT_EQ(c->buttonValueArray[9], "9");
  EXPECT_EQ(c->maxLenghtCode, 4);
}

// A disabled trigger box to switch on, and the climb trigger at the origin.
struct Ledge {
  TestWorld w;
  BoxCollider* target = nullptr;
  Ledge() {
    GameObject& t = w.make("climb zone");
    t.transform().setPosition({0, 5, 0});
    target = &t.addComponent<BoxCollider>();
    target->setTrigger(true);
    target->setEnabled(false);
    GameObject& edge = w.make("edge");
    auto& box = edge.addComponent<BoxCollider>();
    box.setTrigger(true);
    // Centred on the origin, the box reaches from -1 to 1 on each axis, so both visitors below
    // start outside it.
    box.setSize({2, 2, 2});
    edge.addComponent<EdgeClimbTriggerActivate>().triggerToActivate = target;
  }
};

TEST(EdgeClimbTriggerActivate, AnythingEnteringSwitchesOnTheOtherTrigger) {
  struct Case {
    const char* what;
    std::function<void(TestWorld&)> enter;
  };
  const Case cases[] = {
      {"a falling prop",
       [](TestWorld& w) {
         GameObject& crate = w.make("crate");
         // Starts above the box's top at y 1, so it has to fall in.
         crate.transform().setPosition({0, 3, 0});
         crate.transform().setLocalScale({0.5f, 0.5f, 0.5f});
         crate.addComponent<BoxCollider>();
         crate.addComponent<RigidBody>();
         w.runFor(1.0);
       }},
      {"a walking character",
       [](TestWorld& w) {
         GameObject& npc = w.make("monster");
         npc.setTag("NPC");
         npc.transform().setPosition({4, 0, 0});
         auto& mover = npc.addComponent<CharacterMover>();
         w.frame();
         for (int i = 0; i < 30; ++i) {
           // 30 steps of 0.15 cover 4.5, taking the character from x 4 to about -0.5, past the
           // box's face at x 1.
           mover.move({-0.15f, 0, 0});
           w.frame();
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new ledge for each case, since the first visitor leaves the target switched on.
    Ledge l;
    l.w.frames(3);
    // Rules out a target that comes on by itself before anything enters.
    EXPECT_FALSE(l.target->enabled());
    c.enter(l.w);
    EXPECT_TRUE(l.target->enabled());
  }
}

TEST(HotelController, SwitchBloomTogglesAndTwiceRestores) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "BloomEffect"}]},
    {"name": "hotel", "components": [{"type": "HotelController", "myBloomScript": "Main Camera"}]}]})"))
      << w.lastError();
  w.frame();
  auto* bloom = w->find("Main Camera")->getComponent<BloomEffect>();
  auto* hotel = w->find("hotel")->getComponent<HotelController>();
  // The scene names just the object; the link must resolve to the BloomEffect on it.
  ASSERT_EQ(hotel->myBloomScript.get(), bloom);
  // Both starting states are tried, so a method that merely sets one fixed value would fail.
  for (bool start : {true, false}) {
    bloom->setEnabled(start);
    hotel->SwitchBloom();
    EXPECT_EQ(bloom->enabled(), !start);
    hotel->SwitchBloom();
    EXPECT_EQ(bloom->enabled(), start);
  }
  // Bound to a control by name, as scenes do.
  EXPECT_TRUE(invokeMethod(*hotel, "SwitchBloom"));
  // The loop's last round left the bloom off, so one call by name turns it on.
  EXPECT_TRUE(bloom->enabled());
  // From here the raw bloom pointer is dangling and must not be used; the link in the controller
  // is what gets tested.
  w->destroyImmediate(*bloom);
  hotel->SwitchBloom();  // the link reads empty: nothing to switch
}

}  // namespace
}  // namespace ah
