/*
 * Runs the help text through a whole player rig: the player copies an inactive template, and the
 * copy lists what the current bindings do. Input queued on the rig takes effect in the frame that
 * follows, so the checks run a frame first. The text lasts for a few seconds of running play and
 * then fades. A pause or a screen-wide pointer blocker hides it without using that time up; a
 * change to the gamepad brings it back, a touch blanks it.
 */
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/ui/OverlayText.h"
#include "game/player/HelpDisplay.h"
#include "kits/touch/VirtualButtons.h"
#include "tests/game/player/PlayerRig.h"

namespace ah {
namespace {

using test::PlayerRig;
using test::playerRigScene;

// The help template as the interface has it: the text and its shadow.
constexpr const char* kHelpTemplate = R"({"name": "Help", "active": false, "components": [
  {"type": "OverlayText"}, {"type": "HelpDisplay", "showSeconds": 5, "fadeSeconds": 1}],
  "children": [{"name": "Shadow", "components": [{"type": "OverlayText"}]}]})";

// The player finds the template by the name in `helpGuiObj`; `show` has to become a bare JSON
// literal, not a quoted string.
std::string rigWithHelp(bool show) {
  return playerRigScene(kHelpTemplate, std::string(R"("helpGuiObj": "Help", "showHelpText": )") +
                                           (show ? "true" : "false"));
}

TEST(HelpDisplay, SpawnedOnlyWhenThePlayerShowsHelp) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show ? "showHelpText" : "no help");
    PlayerRig r(rigWithHelp(show));
    FPSPlayer& p = r.player();
    EXPECT_EQ(static_cast<bool>(p.helpGuiObjInstance), show);
    // With no help there is no instance, so the dereference below must not be reached.
    if (!show) continue;
    GameObject& shown = *p.helpGuiObjInstance;
    EXPECT_NE(&shown, r.w->find("Help")) << "a copy, the template stays";
    EXPECT_TRUE(shown.activeSelf());
    for (OverlayText* t : shown.getComponentsInChildren<OverlayText>()) {
      EXPECT_NE(t->text.find("Space  jump"), std::string::npos) << t->gameObject().name();
    }
  }
}

TEST(HelpDisplay, NamesTheBindingsOfTheDeviceLastUsed) {
  struct Case {
    const char* what;
    InputEvent input;
    std::vector<std::string> shows, hides;  // hides: what the first-time hints teach
  };
  const Case cases[] = {
      {"keyboard", InputEvent::keyDown(Key::W),
       {"Shift  run", "Space  jump", "C  crouch", "Z  lie down", "Left click  attack", "Right click  aim", "R  reload",
        "B  slow motion", "Esc  pause"},
       {"  use", "  forward", "  drop"}},
      {"gamepad", InputEvent::gamepadDown(GamepadButton::X),
       {"L3  run", "A  jump", "B  crouch", "R3  lie down", "RT  attack", "LT  aim", "Y  reload", "LB  slow motion",
        "Start  pause"},
       {"Space", "  use"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRig r(rigWithHelp(true));
    r.next(c.input);
    r.w.frame();
    auto& help = *r.player().helpGuiObjInstance->getComponent<HelpDisplay>();
    const std::string text = help.gameObject().getComponent<OverlayText>()->text;
    for (const std::string& s : c.shows) EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    // Entries such as "  use" start with two spaces, so they match the action under whatever key;
    // the bare "Space" catches a keyboard name left in the gamepad's list.
    for (const std::string& s : c.hides) EXPECT_EQ(text.find(s), std::string::npos) << s << " in\n" << text;
  }
}

TEST(HelpDisplay, FollowsARebindingAndFadesAfterItsTimeOfPlay) {
  PlayerRig r(rigWithHelp(true));
  auto& help = *r.player().helpGuiObjInstance->getComponent<HelpDisplay>();
  OverlayText& text = *help.gameObject().getComponent<OverlayText>();
  // The text already exists here, so the next frame has to pick up the changed binding.
  VirtualButtons::active(r.w.world())->rebind("Jump", "j");
  r.w.frame();
  EXPECT_NE(text.text.find("J  jump"), std::string::npos) << text.text;
  EXPECT_FLOAT_EQ(help.visibility(), 1.0f);

  // Paused time does not count.
  Time::setTimeScale(0);
  r.w.runFor(10.0);
  EXPECT_TRUE(text.text.empty()) << "hidden under a panel";
  Time::setTimeScale(1);
  // Nor does running time under an advert over the whole screen.
  {
    // The lambda claims every point of the screen; the braces end the handle's life before play
    // resumes.
    auto advert = r.w->system<InputSystem>().addPointerBlocker([](Vec2) { return true; });
    r.w.runFor(10.0);
    EXPECT_TRUE(text.text.empty()) << "hidden under an advert";
  }
  // Had either ten-second stretch counted, the 5 s would be long over. As it is, 4.5 s lands
  // inside the fade and 1.0 s more lies past its end.
  r.w.runFor(4.5);
  EXPECT_GT(help.visibility(), 0.0f);
  EXPECT_LT(help.visibility(), 1.0f) << "fading";
  r.w.runFor(1.0);
  EXPECT_EQ(help.visibility(), 0.0f);
  EXPECT_TRUE(text.text.empty());

  // Another device shows it again, in that device's names; a touch hides it.
  r.next(InputEvent::gamepadDown(GamepadButton::A));
  r.w.frame();
  EXPECT_EQ(help.device(), HelpDisplay::Device::Gamepad);
  EXPECT_NE(text.text.find("A  jump"), std::string::npos) << text.text;
  r.next(InputEvent::touch(InputEvent::Type::TouchBegan, 3, {600, 300}));
  r.w.frame();
  EXPECT_EQ(help.device(), HelpDisplay::Device::Touch);
  EXPECT_TRUE(text.text.empty());
}

}  // namespace
}  // namespace ah
