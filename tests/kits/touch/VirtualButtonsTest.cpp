/*
 * Feeds scripted key, mouse, gamepad and touch events to the touch kit and checks what
 * VirtualButtons reports frame by frame. Kit loads a small scene, sets a 1000 x 500 screen and
 * installs the script. A test queues events under frame numbers, starting at 1, and then steps the
 * world, so an event must be queued before its frame runs. The last test uses a second scene with
 * an interface panel, to tell clicks on controls from clicks on the game.
 */
#include <gtest/gtest.h>

#include "engine/core/PreferenceStore.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/VirtualButtons.h"
#include "tests/support/TestWorld.h"

namespace ah {

// Notes the frames in which "Use" read as pressed, in updates and in physics steps.
class UseProbe : public Behaviour {
  AH_COMPONENT(UseProbe, Behaviour)

 public:
  // Frame numbers are kept instead of counts, so a test can tell both when a press was seen and
  // whether it was seen twice.
  std::vector<uint64_t> updateDowns, fixedDowns;
  void update() override {
    // active() returns null when no kit is enabled, so it is checked before use.
    if (auto* vb = VirtualButtons::active(); vb && vb->getButtonDown("Use"))
      updateDowns.push_back(Time::frameCount());
  }
  void fixedUpdate() override {
    if (auto* vb = VirtualButtons::active(); vb && vb->getButtonDown("Use"))
      fixedDowns.push_back(Time::frameCount());
  }
};

namespace {

using test::TestWorld;
using Type = InputEvent::Type;

// The touch kit as scenes author it: the kit object and a few on-screen controls on a
// 1000 x 500 screen.
constexpr const char* kScene = R"({"objects": [
  {"name": "touch kit", "components": [{"type": "VirtualButtons"}]},
  {"name": "Controlcanvas", "children": [
    {"name": "usebutton", "components": [{"type": "TouchButton", "button": "Use", "rect": [0.8, 0.6, 0.1, 0.2]}]},
    {"name": "buttondrop", "components": [{"type": "TouchButton", "button": "Drop Weapon", "rect": [900, 400, 100, 100], "pixels": true}]},
    {"name": "stick", "components": [{"type": "TouchButton", "kind": "stick", "rect": [0, 0.5, 0.3, 0.5], "stickRadius": 100}]},
    {"name": "touchpanel", "components": [{"type": "TouchButton", "kind": "look", "rect": [0.3, 0, 0.4, 1]}]}
  ]}
]})";

// The world is declared before the input reference, because members are built in that order and
// the reference is taken from the world. Each Kit has its own world and script, so nothing held in
// one case carries over to the next.
struct Kit {
  TestWorld w;
  InputSystem& input;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  VirtualButtons* vb = nullptr;

  Kit() : input(w->system<InputSystem>()) {
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
    // is only recorded here.
    EXPECT_TRUE(w.loadSceneText(kScene)) << w.lastError();
    input.setScreenSize({1000, 500});
    input.setScript(script);
    // The kit object comes from the scene text, so it can be looked up only after the load.
    vb = VirtualButtons::active(w.world());
  }
  void at(uint64_t frame, const InputEvent& e) { script->add(frame, e); }
};

// The trigger is an axis, not a button: the tests send 0.9 or 1.0 for a pull and 0.1 for letting
// go.
InputEvent padTrigger(float v) {
  return InputEvent::gamepadAxis(GamepadAxis::LeftTrigger, v);
}

TEST(VirtualButtons, EachSourcePressesForOneFrameAndHoldsUntilReleased) {
  struct Source {
    const char* what;
    const char* button;
    std::vector<InputEvent> press, release;
  };
  // The use button's rect is a fraction of the screen: 0.8 and 0.6 of 1000 x 500 start it at (800,
  // 300), and its size is 100 x 100, so (850, 350) is its middle. The drop button is given in
  // pixels and covers 900..1000 by 400..500. Its finger lifts at (100, 100), far outside, and must
  // still release it.
  const Source sources[] = {
      {"key binding", "Use", {InputEvent::keyDown(Key::E)}, {InputEvent::keyUp(Key::E)}},
      {"second key of a binding",
       "Crouch",
       {InputEvent::keyDown(Key::LeftCtrl)},
       {InputEvent::keyUp(Key::LeftCtrl)}},
      {"mouse binding", "Zoom", {InputEvent::mouseDown(1)}, {InputEvent::mouseUp(1)}},
      {"mouse binding", "Fire", {InputEvent::mouseDown(0)}, {InputEvent::mouseUp(0)}},
      {"on-screen button",
       "Use",
       {InputEvent::touch(Type::TouchBegan, 5, {850, 350})},
       {InputEvent::touch(Type::TouchEnded, 5, {850, 350})}},
      {"on-screen button in pixels",
       "Drop Weapon",
       {InputEvent::touch(Type::TouchBegan, 2, {950, 450})},
       {InputEvent::touch(Type::TouchEnded, 2, {100, 100})}},
      {"gamepad button",
       "Use",
       {InputEvent::gamepadDown(GamepadButton::X)},
       {InputEvent::gamepadUp(GamepadButton::X)}},
      {"gamepad button",
       "Pause",
       {InputEvent::gamepadDown(GamepadButton::Start)},
       {InputEvent::gamepadUp(GamepadButton::Start)}},
      {"gamepad trigger", "Zoom", {padTrigger(0.9f)}, {padTrigger(0.1f)}},
  };
  for (const Source& s : sources) {
    Kit k;
    for (const auto& e : s.press) k.at(2, e);
    // A finger drifting off the button keeps it held.
    k.at(3, InputEvent::touch(Type::TouchMoved, 5, {10, 10}));
    // Finger 5 belongs to the first on-screen row. In the other rows the move above comes from a
    // finger that never went down, and it must not disturb the button under test.
    for (const auto& e : s.release) k.at(5, e);
    ASSERT_NE(k.vb, nullptr);
    // The press comes in frame 2 and the release in frame 5. Down is true in 2 alone, held in 2, 3
    // and 4, and up in 5 alone. Frames 1 and 6 show that nothing is reported early or left over.
    for (uint64_t f = 1; f <= 6; ++f) {
      k.w.frame();
      SCOPED_TRACE(fmt::format("{} for \"{}\", frame {}", s.what, s.button, f));
      EXPECT_EQ(k.vb->getButtonDown(s.button), f == 2);
      EXPECT_EQ(k.vb->getButton(s.button), f >= 2 && f < 5);
      EXPECT_EQ(k.vb->getButtonUp(s.button), f == 5);
      // No other button moved.
      EXPECT_FALSE(k.vb->getButton(std::string(s.button) == "Use" ? "Zoom" : "Use"));
    }
  }
}

TEST(VirtualButtons, ATapShorterThanAFrameStillPresses) {
  Kit k;
  k.at(1, InputEvent::keyDown(Key::R));
  k.at(1, InputEvent::keyUp(Key::R));
  k.at(3, InputEvent::touch(Type::TouchBegan, 1, {850, 350}));
  k.at(3, InputEvent::touch(Type::TouchEnded, 1, {850, 350}));
  k.w.frame();
  // Both edges fall in frame 1, so down and up are true together while held is already false. Code
  // that reads only the held state would miss this tap.
  EXPECT_TRUE(k.vb->getButtonDown("Reload"));
  EXPECT_TRUE(k.vb->getButtonUp("Reload"));
  EXPECT_FALSE(k.vb->getButton("Reload"));
  // This runs frames 2 and 3, and the touch tap is queued for frame 3.
  k.w.frames(2);
  EXPECT_TRUE(k.vb->getButtonDown("Use"));
  EXPECT_FALSE(k.vb->getButton("Use"));
  k.w.frame();
  EXPECT_FALSE(k.vb->getButtonDown("Use"));
  EXPECT_FALSE(k.vb->getButtonUp("Use"));
}

TEST(VirtualButtons, TwoSourcesHoldingOneButtonReleaseItOnlyWhenBothLetGo) {
  Kit k;
  k.at(1, InputEvent::keyDown(Key::E));
  k.at(2, InputEvent::touch(Type::TouchBegan, 1, {850, 350}));
  k.at(3, InputEvent::keyUp(Key::E));
  k.at(4, InputEvent::touch(Type::TouchEnded, 1, {850, 350}));
  // The key holds in frames 1 and 2 and the finger in 2 and 3. The finger joining in frame 2 is no
  // second press, and the key leaving in frame 3 is no release, because the finger still holds. Up
  // comes in frame 4, when the last source lets go.
  const bool down[] = {true, false, false, false}, held[] = {true, true, true, false},
             up[] = {false, false, false, true};
  for (int f = 0; f < 4; ++f) {
    k.w.frame();
    EXPECT_EQ(k.vb->getButtonDown("Use"), down[f]) << f + 1;
    EXPECT_EQ(k.vb->getButton("Use"), held[f]) << f + 1;
    EXPECT_EQ(k.vb->getButtonUp("Use"), up[f]) << f + 1;
  }
}

TEST(VirtualButtons, APressStaysDownForThePhysicsStepAfterIt) {
  // One physics step every third frame: a press in a frame with no step is seen by the next
  // step, once, and by the frame's update, once.
  Kit k;
  k.w->time().fixedDeltaTime = 3.0f / 60.0f;
  auto& probe = k.w.make("probe").addComponent<UseProbe>();
  k.at(4, InputEvent::keyDown(Key::E));
  k.at(5, InputEvent::keyUp(Key::E));
  // Pressed in a frame whose next frame steps.
  k.at(8, InputEvent::gamepadDown(GamepadButton::X));
  k.w.frames(12);
  EXPECT_EQ(probe.updateDowns, (std::vector<uint64_t>{4, 8}));
  // Steps fall on frames 3, 6, 9 and 12. The press of frame 4 reaches the step of 6 although its
  // key went up in 5, and the press of 8 reaches the step of 9. The pad button is still held at
  // the step of 12, which must not see it as a new press.
  EXPECT_EQ(probe.fixedDowns, (std::vector<uint64_t>{6, 9}));
}

TEST(VirtualButtons, RebindingIsStoredAndReadByTheNextKit) {
  ScopedPrefs store;
  {
    // The inner block destroys the first kit before the second is built, so the second can learn
    // the bindings only from the preferences.
    Kit k;
    EXPECT_EQ(k.vb->binding("Use"), "e");
    EXPECT_TRUE(k.vb->rebind("Use", Key::F));
    // The list is stored in a tidy form: " c ,  right ctrl" becomes "c, right ctrl".
    EXPECT_TRUE(k.vb->rebind("Crouch", " c ,  right ctrl"));
    EXPECT_TRUE(k.vb->rebindGamepad("Zoom", "left shoulder, right trigger"));
    EXPECT_EQ(prefs().getString("touchkit.bind.Use"), "f");
    EXPECT_EQ(prefs().getString("touchkit.bind.Crouch"), "c, right ctrl");
    EXPECT_EQ(prefs().getString("touchkit.pad.Zoom"), "left shoulder, right trigger");
    // Refused bindings change nothing.
    EXPECT_FALSE(k.vb->rebind("Use", "f, hyper"));
    // One unknown name refuses the whole list, even though "f" before it is valid.
    EXPECT_TRUE(Log::contains("rebind \"Use\": unknown key \"hyper\"", LogLevel::Warning));
    EXPECT_FALSE(k.vb->rebind("Fly", "q"));
    EXPECT_TRUE(Log::contains("rebind: no virtual button \"Fly\"", LogLevel::Warning));
    // A gamepad name is no key, and a stick is no button.
    EXPECT_FALSE(k.vb->rebind("Jump", "left shoulder"));
    EXPECT_FALSE(k.vb->rebindGamepad("Jump", "left x"));
    EXPECT_EQ(prefs().getString("touchkit.bind.Use"), "f");
    // A refused rebind must not leave a key behind, or the next kit would read it.
    EXPECT_FALSE(prefs().hasKey("touchkit.bind.Jump"));
  }
  Kit k;
  EXPECT_EQ(k.vb->binding("Use"), "f");
  EXPECT_EQ(k.vb->gamepadBinding("Zoom"), "left shoulder, right trigger");
  // E is pressed first and stays down, so the press seen in frame 2 can come only from F. Right
  // ctrl checks the second name of its list in the same frame.
  k.at(1, InputEvent::keyDown(Key::E));
  k.at(2, InputEvent::keyDown(Key::F));
  k.at(2, InputEvent::keyDown(Key::RightCtrl));
  k.at(3, padTrigger(1.0f));
  k.w.frame();
  EXPECT_FALSE(k.vb->getButton("Use"));
  k.w.frame();
  EXPECT_TRUE(k.vb->getButtonDown("Use"));
  EXPECT_TRUE(k.vb->getButtonDown("Crouch"));
  k.w.frame();
  EXPECT_FALSE(k.vb->getButton("Zoom"));  // the left trigger no longer zooms
  // Resetting removes the stored key as well as restoring the default; otherwise the old choice
  // would return with the next kit.
  k.vb->resetBindings();
  EXPECT_FALSE(prefs().hasKey("touchkit.bind.Use"));
  EXPECT_EQ(k.vb->binding("Use"), "e");
}

TEST(VirtualButtons, ADamagedStoredBindingFallsBackToTheDefault) {
  ScopedPrefs store;
  // Both values are written before the kit is built, because it reads the stored bindings as it
  // starts.
  prefs().setString("touchkit.bind.Jump", "space bar");
  prefs().setString("touchkit.pad.Jump", "b");
  Kit k;
  EXPECT_TRUE(
      Log::contains("touchkit.bind.Jump: unknown key \"space bar\"; using the default \"space\"",
                    LogLevel::Warning));
  EXPECT_EQ(k.vb->binding("Jump"), "space");
  // Key and gamepad bindings are judged separately, so the bad key name does not cost the valid
  // pad one.
  EXPECT_EQ(k.vb->gamepadBinding("Jump"), "b");
}

TEST(VirtualButtons, SwitchedOffButtonsHideAndReadUpFromEverySource) {
  Kit k;
  GameObject* drop = k.w->find("buttondrop");
  k.at(1, InputEvent::keyDown(Key::G));
  k.at(3, InputEvent::keyUp(Key::G));
  k.at(3, InputEvent::touch(Type::TouchBegan, 1, {950, 450}));
  k.at(5, InputEvent::touch(Type::TouchEnded, 1, {950, 450}));
  k.at(6, InputEvent::keyDown(Key::G));
  k.w.frame();
  ASSERT_TRUE(k.vb->getButton("Drop Weapon"));
  // Switching off acts at once, without waiting for a frame: the held button reads as released and
  // its on-screen control is hidden.
  k.vb->setButtonActive("Drop Weapon", false);
  EXPECT_FALSE(drop->activeSelf());
  EXPECT_FALSE(k.vb->buttonActive("Drop Weapon"));
  EXPECT_FALSE(k.vb->getButton("Drop Weapon"));
  EXPECT_TRUE(k.vb->getButtonUp("Drop Weapon"));
  k.w.frame();  // the key is still down
  EXPECT_FALSE(k.vb->getButton("Drop Weapon"));
  // The release is reported for one frame only, although G stays down until frame 3.
  EXPECT_FALSE(k.vb->getButtonUp("Drop Weapon"));
  k.w.frame();  // a finger on the hidden button's place
  EXPECT_FALSE(k.vb->getButton("Drop Weapon"));
  k.vb->setButtonActive("Drop Weapon", true);
  EXPECT_TRUE(drop->activeSelf());
  k.w.frames(2);
  // The finger that went down while it was hidden does not hold it now.
  EXPECT_FALSE(k.vb->getButton("Drop Weapon"));
  // This is frame 6, where G goes down anew. The button must press normally after having been off.
  k.w.frame();
  EXPECT_TRUE(k.vb->getButtonDown("Drop Weapon"));
}

TEST(VirtualButtons, AHiddenControlLetsGoOfItsFinger) {
  Kit k;
  GameObject* use = k.w->find("usebutton");
  k.at(1, InputEvent::touch(Type::TouchBegan, 1, {850, 350}));
  k.w.frame();
  ASSERT_TRUE(k.vb->getButton("Use"));
  // Here the control's object is hidden directly and not through the kit, so the release is
  // checked after the next frame.
  use->setActive(false);
  k.w.frame();
  EXPECT_FALSE(k.vb->getButton("Use"));
  EXPECT_TRUE(k.vb->getButtonUp("Use"));
  // Shown again it works for a new finger.
  use->setActive(true);
  k.at(3, InputEvent::touch(Type::TouchBegan, 2, {860, 360}));
  k.w.frame();
  // Finger 1 never lifts in the script. If it still held the button, finger 2 would join a held
  // button and no new press would be seen.
  EXPECT_TRUE(k.vb->getButtonDown("Use"));
}

TEST(VirtualButtons, MoveStickFromKeysPadAndScreen) {
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    Vec2 move;
  };
  // Two keys give a vector of length 1, so each part is 1 / sqrt(2). The pad rows fit a dead zone
  // of 0.2 with the rest stretched to full range: (0.6 - 0.2) / 0.8 = 0.5. The screen stick
  // measures from where the finger landed, not from the middle of its rect: 50 pixels up over a
  // radius of 100 gives 0.5, and 300 pixels sideways is limited to 1. Screen y grows downwards, so
  // moving up gives a positive y.
  const Case cases[] = {
      {"forward key", {InputEvent::keyDown(Key::W)}, {0, 1}},
      {"arrow", {InputEvent::keyDown(Key::Left)}, {-1, 0}},
      {"two keys, no faster",
       {InputEvent::keyDown(Key::W), InputEvent::keyDown(Key::D)},
       {0.70710678f, 0.70710678f}},
      {"opposite keys cancel", {InputEvent::keyDown(Key::A), InputEvent::keyDown(Key::D)}, {0, 0}},
      {"stick inside the dead zone", {InputEvent::gamepadAxis(GamepadAxis::LeftX, 0.15f)}, {0, 0}},
      {"stick full back", {InputEvent::gamepadAxis(GamepadAxis::LeftY, -1.0f)}, {0, -1}},
      {"stick half way", {InputEvent::gamepadAxis(GamepadAxis::LeftX, 0.6f)}, {0.5f, 0}},
      {"screen stick up",
       {InputEvent::touch(Type::TouchBegan, 3, {100, 400}),
        InputEvent::touch(Type::TouchMoved, 3, {100, 350})},
       {0, 0.5f}},
      {"screen stick pulled far",
       {InputEvent::touch(Type::TouchBegan, 3, {100, 400}),
        InputEvent::touch(Type::TouchMoved, 3, {400, 400})},
       {1, 0}},
  };
  for (const Case& c : cases) {
    Kit k;
    for (const auto& e : c.events) k.at(1, e);
    k.w.frame();
    EXPECT_NEAR(k.vb->moveStick().x, c.move.x, 1e-5f) << c.what;
    EXPECT_NEAR(k.vb->moveStick().y, c.move.y, 1e-5f) << c.what;
  }
  // The screen stick lets go with the finger.
  Kit k;
  k.at(1, InputEvent::touch(Type::TouchBegan, 3, {100, 400}));
  k.at(2, InputEvent::touch(Type::TouchMoved, 3, {150, 400}));
  k.at(4, InputEvent::touch(Type::TouchEnded, 3, {150, 400}));
  // No event comes in frame 3, so the offset of 50 / 100 must persist without a new move.
  k.w.frames(3);
  EXPECT_NEAR(k.vb->moveStick().x, 0.5f, 1e-5f);  // held still, still pushed
  k.w.frame();
  EXPECT_EQ(k.vb->moveStick(), Vec2(0, 0));
}

TEST(VirtualButtons, LookFromMousePadAndTouchArea) {
  Kit k;
  k.at(1, InputEvent::mouseMove({0, 0}, {4, 3}));
  k.at(2, InputEvent::gamepadAxis(GamepadAxis::RightX, 1.0f));
  k.at(3, InputEvent::gamepadAxis(GamepadAxis::RightX, 0.0f));
  k.at(3, InputEvent::touch(Type::TouchBegan, 1, {500, 250}));
  k.at(4, InputEvent::touch(Type::TouchMoved, 1, {510, 240}));
  // A drag that began on a button does not look around.
  k.at(5, InputEvent::touch(Type::TouchBegan, 2, {850, 350}));
  k.at(6, InputEvent::touch(Type::TouchMoved, 2, {700, 300}));
  // Mouse y is flipped, so (4, 3) gives (4, -3). A full pad stick turns 600 a second, which is 10
  // in one frame of 1/60. A finger landing in frame 3 has not moved yet and gives nothing; its
  // move by (10, -10) in frame 4 gives (10, 10).
  const Vec2 look[] = {{4, -3}, {600.0f / 60.0f, 0}, {0, 0}, {10, 10}, {0, 0}, {0, 0}};
  for (int f = 0; f < 6; ++f) {
    k.w.frame();
    EXPECT_NEAR(k.vb->lookDelta().x, look[f].x, 1e-4f) << "frame " << f + 1;
    EXPECT_NEAR(k.vb->lookDelta().y, look[f].y, 1e-4f) << "frame " << f + 1;
  }
}

TEST(VirtualButtons, TheActiveKitIsTheEnabledOne) {
  Kit k;
  EXPECT_EQ(VirtualButtons::active(), k.vb);
  auto& second = k.w.make("second kit").addComponent<VirtualButtons>();
  // A second enabled kit does not take over while the first is still enabled.
  EXPECT_EQ(VirtualButtons::active(), k.vb);
  k.vb->setEnabled(false);
  EXPECT_EQ(VirtualButtons::active(), &second);
  // Deactivating the object counts the same as disabling the component, and both take effect
  // without a frame being run.
  second.gameObject().setActive(false);
  EXPECT_EQ(VirtualButtons::active(), nullptr);
  // A disabled kit reads nothing, and forgets what it held.
  k.at(1, InputEvent::keyDown(Key::E));
  k.w.frame();
  EXPECT_FALSE(k.vb->getButton("Use"));
  k.vb->setEnabled(true);
  k.w.frame();
  EXPECT_TRUE(k.vb->getButton("Use"));
  // E went down in frame 1 while the kit was off and is still held, so the first frame after
  // enabling reports it as a new press.
  EXPECT_TRUE(k.vb->getButtonDown("Use"));
}

TEST(VirtualButtons, AnUnknownNameIsReportedOnce) {
  Kit k;
  k.w.frame();
  EXPECT_FALSE(k.vb->getButton("Usee"));
  EXPECT_FALSE(k.vb->getButtonDown("Usee"));
  // Two reads of the same wrong name give one message, so polling a misspelt button each frame
  // does not flood the log.
  EXPECT_EQ(Log::count("no virtual button \"Usee\""), 1u);
  // These names work whether or not the scene has a control for them: kScene has buttons only for
  // "Use" and "Drop Weapon".
  for (const char* name : {"Use", "Drop Weapon", "Bullet Time", "Main Menu", "Pause", "Zoom",
                           "Jump", "Crouch", "Fire", "Reload", "Sprint"}) {
    EXPECT_TRUE(k.vb->buttonActive(name)) << name;
  }
}

}  // namespace
}  // namespace ah

namespace ah {
namespace {

// The touch kit's controls of kScene beside a panel with one button at pixels (100..300,
// 100..160) on the same 1000 x 500 screen.
constexpr const char* kPanelScene = R"({"objects": [
  {"name": "touch kit", "components": [{"type": "VirtualButtons"}]},
  {"name": "Controlcanvas", "children": [
    {"name": "usebutton", "components": [{"type": "TouchButton", "button": "Use", "rect": [0.8, 0.6, 0.1, 0.2]}]},
    {"name": "stick", "components": [{"type": "TouchButton", "kind": "stick", "rect": [0, 0.5, 0.3, 0.5], "stickRadius": 100}]},
    {"name": "touchpanel", "components": [{"type": "TouchButton", "kind": "look", "rect": [0.3, 0, 0.4, 1]}]}
  ]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [200, 60]},
      {"type": "Image"}, {"type": "Button"}]}]}
]})";

TEST(VirtualButtons, AClickOnTheInterfaceFiresNothing) {
  struct Case {
    const char* what;
    Vec2 at;
    // fires is the expected press of "Fire", which the left mouse button is bound to, and uses the
    // expected press of "Use".
    bool fires, uses;
    bool closes = false;  // the panel's button hides its panel as it is clicked
  };
  // (500, 250) lies on the look area, which lets a click through to "Fire", while the stick and
  // the buttons keep it. The panel's button covers 100..300 by 100..160, so (200, 130) is its
  // middle, clear of the stick, which starts at y = 250.
  const Case cases[] = {
      {"the game view", {500, 250}, true, false},
      {"a place with no control", {950, 50}, true, false},
      {"an on-screen button, which it presses", {850, 350}, false, true},
      {"the move stick", {100, 400}, false, false},
      {"a panel's button", {200, 130}, false, false},
      {"a panel's button that closes its panel", {200, 130}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    // The game's interface is up before any scene: it routes this frame's pointer first.
    w->system<UiSystem>().setScreenSize(1000, 500);
    ASSERT_TRUE(w.loadSceneText(kPanelScene)) << w.lastError();
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1000, 500});
    auto script = std::make_shared<ScriptedInput>();
    // The pointer arrives one frame before the click, so the press in frame 3 carries no movement
    // of its own.
    script->add(2, InputEvent::mouseMove(c.at, Vec2(0.0f)));
    if (c.closes) {
      // A quick click, down and up within one frame, as a real mouse often gives.
      GameObject* panel = w->find("Play");
      // By the time the click has been handled the button is hidden, yet the click must still
      // count as the interface's and not reach "Fire".
      panel->getComponent<Button>()->addListener([panel] { panel->setActive(false); });
      script->add(3, InputEvent::mouseDown(0));
      script->add(3, InputEvent::mouseUp(0));
    } else {
      script->add(3, InputEvent::mouseDown(0));
      script->add(5, InputEvent::mouseUp(0));
    }
    input.setScript(script);
    VirtualButtons* vb = VirtualButtons::active(w.world());
    ASSERT_NE(vb, nullptr);
    bool fired = false, held = false, used = false;
    // Readings are gathered over all six frames, so a press that leaks through a frame late also
    // fails the test.
    for (int f = 1; f <= 6; ++f) {
      w.frame();
      fired = fired || vb->getButtonDown("Fire");
      held = held || vb->getButton("Fire");
      used = used || vb->getButtonDown("Use");
    }
    EXPECT_EQ(fired, c.fires);
    EXPECT_EQ(held, c.fires && !c.closes);
    EXPECT_EQ(used, c.uses);
  }
}

}  // namespace
}  // namespace ah
