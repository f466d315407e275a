/*
 * Types codes on a keypad and checks its display, its sounds, the door it guards and what it
 * stores. A press on a KeypadButton acts on the Keypad it points to; confirming the right code
 * sends OpenDoor to the guarded object, where GuardedProbe counts it. Pad builds the whole setup
 * in its own world, and a test calls use() before typing, since the keys wake only then. The tests
 * call the buttons' handlers directly, except the last, which goes through the input system and
 * TouchManager.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/PreferenceStore.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text3D.h"
#include "kits/horror/Keypad.h"
#include "kits/horror/KeypadButton.h"
#include "kits/horror/TouchManager.h"
#include "tests/support/TestWorld.h"

namespace ah {

// Counts the "OpenDoor" messages that reach what a keypad guards.
class GuardedProbe : public Behaviour {
  AH_COMPONENT(GuardedProbe, Behaviour)

 public:
  // A count and not a flag, so a door told to open twice would fail the checks.
  int opened = 0;
  void OpenDoor() { ++opened; }
};
void GuardedProbe::reflect(TypeBuilder<GuardedProbe>& t) {
  t.method("OpenDoor", &GuardedProbe::OpenDoor);
}
AH_REGISTER_COMPONENT(GuardedProbe);

namespace {

using test::TestWorld;

// Silence is enough, since the tests count plays by clip name; 800 mono samples at 8000 Hz last
// 0.1 seconds.
std::shared_ptr<AudioClip> sound(const std::string& name) {
  return AudioClip::fromSamples(name, std::vector<int16_t>(800, 0), 1, 8000);
}

// A keypad with code 4711 guarding a door, its display, a close-up view, and one key of each
// type (digits 0..9 as ten keys), each with its own audio source.
struct Pad {
  TestWorld w;
  Keypad* keypad = nullptr;
  Text3D* display = nullptr;
  GuardedProbe* door = nullptr;
  GameObject* view = nullptr;
  std::vector<KeypadButton*> digits;
  KeypadButton* back = nullptr;
  KeypadButton* confirm = nullptr;
  KeypadButton* exit = nullptr;

  explicit Pad(std::string storeKey = "") {
    door = &w.make("StoreroomDoor").addComponent<GuardedProbe>();
    GameObject& pad = w.make("Keypad");
    // The keypad is wired while inactive, so its code, storeKey, display and keys are set when it
    // wakes; a stored solved state is back by the end of the constructor.
    pad.setActive(false);
    keypad = &pad.addComponent<Keypad>();
    keypad->code = "4711";
    keypad->guarded = &door->gameObject();
    keypad->storeKey = std::move(storeKey);
    display = &w.make("Display", &pad).addComponent<Text3D>();
    keypad->display = display;
    view = &w.make("KeypadView", &pad);
    keypad->view = view;
    // Keys are added in digit order, so digits[d] is the key for d; type() relies on this.
    for (int d = 0; d < 10; ++d) digits.push_back(&key(KeypadButton::Numeric, d));
    back = &key(KeypadButton::Backspace, 0);
    confirm = &key(KeypadButton::Confirm, 0);
    exit = &key(KeypadButton::Exit, 0);
    pad.setActive(true);
    w.frame();
  }
  KeypadButton& key(int type, int value) {
    GameObject& k = w.make("Key" + std::to_string(type) + std::to_string(value), view);
    k.addComponent<AudioSource>().playOnAwake = false;
    auto& b = k.addComponent<KeypadButton>();
    b.buttonType = type;
    b.buttonValue = value;
    b.numPadInteractObj = &keypad->gameObject();
    b.pressNumButtonSound = sound("click");
    b.rightCodeSound = sound("right");
    b.wrongCodeSound = sound("wrong");
    return b;
  }
  // Brings the keypad up; its keys wake in the next frame.
  void use() {
    keypad->PickUpItem();
    w.frame();
  }
  // Expects the characters 0 to 9, as the distance from '0' is the index: '7' presses digits[7]. A
  // frame runs after each press.
  void type(const std::string& code) {
    for (char c : code) {
      digits[size_t(c - '0')]->OnTouchUp();
      w.frame();
    }
  }
  size_t heard(const char* clip) {
    return w->system<AudioSystem>().recording()->count(clip, AudioEvent::OneShot);
  }
};

TEST(Keypad, DigitsTypeUpToFourAndBackspaceDeletes) {
  Pad p;
  p.use();
  EXPECT_TRUE(p.view->activeSelf());
  struct Step {
    const char* what;
    std::function<void(Pad&)> act;
    const char* shown;
  };
  // The steps share one Pad, so each starts from the text the one before it left.
  const Step steps[] = {
      {"backspace on an empty display", [](Pad& q) { q.back->OnTouchUp(); }, ""},
      {"three digits", [](Pad& q) { q.type("471"); }, "471"},
      {"a fourth", [](Pad& q) { q.type("1"); }, "4711"},
      {"a fifth is refused", [](Pad& q) { q.type("9"); }, "4711"},
      {"backspace", [](Pad& q) { q.back->OnCustomMouseUp(); }, "471"},
      {"and again", [](Pad& q) { q.back->OnTouchUp(); }, "47"},
  };
  size_t clicks = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const size_t before = p.heard("click");
    s.act(p);
    p.w.frame();
    EXPECT_EQ(p.display->text, s.shown);
    // Every key clicks, even one that changes nothing.
    EXPECT_GT(p.heard("click"), before);
    clicks = p.heard("click");
  }
  // One for the first backspace, three for 471, one each for the fourth and fifth digits, and two
  // for the last backspaces: 8.
  EXPECT_EQ(clicks, 8u);
  // Pressing down does nothing; only the release types.
  p.digits[3]->OnTouchDown();
  p.digits[3]->OnCustomMouseDown();
  EXPECT_EQ(p.display->text, "47");
}

TEST(Keypad, ConfirmOpensWhatItGuardsOnlyForTheRightCode) {
  struct Case {
    const char* entered;
    bool right;
  };
  const Case cases[] = {{"4711", true}, {"4712", false}, {"471", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    Pad p;
    p.use();
    p.type(c.entered);
    p.confirm->OnTouchUp();
    p.w.frame();
    EXPECT_EQ(p.door->opened, c.right ? 1 : 0);
    EXPECT_EQ(p.keypad->solved, c.right);
    EXPECT_EQ(p.heard("right"), c.right ? 1u : 0u);
    EXPECT_EQ(p.heard("wrong"), c.right ? 0u : 1u);
    // A wrong code clears the display for the next try.
    EXPECT_EQ(p.display->text, c.right ? c.entered : "");
  }
}

TEST(Keypad, ExitLeavesAndUsingAgainStartsFromAnEmptyDisplay) {
  Pad p;
  p.use();
  p.type("47");
  p.exit->OnTouchUp();
  EXPECT_FALSE(p.view->activeSelf());
  EXPECT_FALSE(p.keypad->inUse);
  // The view is hidden but the keypad's own object is still active, so it can receive the message
  // that brings it back.
  p.keypad->gameObject().sendMessage("PickUpItem");
  EXPECT_TRUE(p.keypad->inUse);
  EXPECT_EQ(p.display->text, "");
}

TEST(Keypad, ASolvedKeypadStaysSolvedUnderItsOwnKey) {
  // This test works on the current store, so the key is removed before and after; a leftover 1
  // would have the first pad solved from the start.
  prefs().deleteKey("keypad.storeroom");
  {
    Pad p("keypad.storeroom");
    p.use();
    p.type("4711");
    p.confirm->OnTouchUp();
    EXPECT_EQ(prefs().getInt("keypad.storeroom"), 1);
  }
  Pad again("keypad.storeroom");
  EXPECT_TRUE(again.keypad->solved);
  // No code is typed here: a keypad restored as solved sends OpenDoor itself, so the door in the
  // new world is open too.
  EXPECT_EQ(again.door->opened, 1);
  prefs().deleteKey("keypad.storeroom");
  // Without a key nothing is kept.
  Pad plain;
  EXPECT_FALSE(plain.keypad->solved);
}

TEST(Keypad, AKeyTakesNoPressWhileItsAnimationPlays) {
  Pad p;
  auto& anim = p.digits[4]->gameObject().addComponent<Animation>();
  anim.playAutomatically = false;
  std::string error;
  anim.addClip(AnimationClip::fromJson(
      {{"name", "numpad_press"},
       {"wrapMode", "Once"},
       {"curves", {{{"path", ""}, {"property", "localPosition.z"}, {"keys", {{0, 0}, {0.25, 0.01}}}}}}},
      "numpad_press", "test", error));
  p.digits[4]->animationComp = &anim;
  p.use();
  p.type("4");
  EXPECT_FALSE(p.digits[4]->canPress);
  p.type("4");
  EXPECT_EQ(p.display->text, "4");
  // The clip's last key is at 0.25 seconds, so 0.3 seconds outlast it and the key takes presses
  // again.
  p.w.runFor(0.3);
  EXPECT_TRUE(p.digits[4]->canPress);
  p.type("4");
  EXPECT_EQ(p.display->text, "44");
}

TEST(Keypad, TouchingAKeyThroughTheTouchManagerTypesItsDigit) {
  Pad p;
  Screen::setSize(1280, 720);
  GameObject& cam = p.w.make("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>();
  p.w.make("touch").addComponent<TouchManager>();
  KeypadButton* seven = p.digits[7];
  seven->transform().setPosition({0, 0, 3});
  seven->gameObject().addComponent<BoxCollider>().setSize({0.4f, 0.4f, 0.1f});
  auto script = std::make_shared<ScriptedInput>();
  auto& input = p.w->system<InputSystem>();
  input.setScreenSize({1280, 720});
  input.setScript(script);
  p.use();
  // Building the pad and use() have already run frames, so the events are placed relative to the
  // current count.
  const uint64_t f = p.w->time().frameCount;
  script->add(f + 1, InputEvent::touch(InputEvent::Type::TouchBegan, 1, {640, 360}));
  script->add(f + 3, InputEvent::touch(InputEvent::Type::TouchEnded, 1, {640, 360}));
  // Two frames reach f + 2, with the finger still down and nothing typed; the next two pass the
  // release at f + 3.
  p.w.frames(2);
  EXPECT_EQ(p.display->text, "");
  p.w.frames(2);
  EXPECT_EQ(p.display->text, "7");
}

}  // namespace
}  // namespace ah
