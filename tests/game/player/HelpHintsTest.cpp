#include <gtest/gtest.h>

#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "game/flow/GameSettings.h"
#include "game/player/HelpHints.h"
#include "tests/game/player/PlayerRig.h"

namespace ah::test {
namespace {

std::string hintsRig() {
  return playerRigScene(R"({"name": "HintCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "HintLine", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Hints", "components": [{"type": "HelpHints", "line": "HintCanvas/HintLine", "seconds": 2}]})");
}

TEST(HelpHints, EachControlIsNamedTheFirstTimeItIsNeededAndOnlyThen) {
  PlayerRig rig(hintsRig());
  Text* line = rig.w->find("HintLine")->getComponent<Text>();
  EXPECT_EQ(line->text, "W A S D to walk, the mouse to look");
  rig.w.runFor(2.1);
  EXPECT_EQ(line->text, "");
  // Something in hand: the drop key.
  rig.w.make("Key", &rig.player().nullobj->gameObject());
  rig.w.frame();
  EXPECT_EQ(line->text, "G to drop it");
  rig.w.runFor(2.1);
  // Hidden, after a pad was used: the pad's button.
  rig.next(InputEvent::gamepadDown(GamepadButton::A));
  rig.w.frame();
  rig.next(InputEvent::gamepadUp(GamepadButton::A));
  rig.player().hidden = true;
  rig.w.frame();
  EXPECT_EQ(line->text, "RB to come out");
  rig.w.runFor(2.1);
  rig.player().aimingobj = true;
  rig.w.frame();
  EXPECT_EQ(line->text, "X to use");
  // Back on the keyboard, the hint showing names the key.
  rig.next(InputEvent::keyDown(Key::Q));
  rig.w.frame();
  rig.next(InputEvent::keyUp(Key::Q));
  rig.w.frame();
  EXPECT_EQ(line->text, "E to use");
  rig.w.runFor(2.1);
  // Shown once for good: the same needs again show nothing.
  rig.player().hidden = true;
  rig.w.runFor(1.0);
  EXPECT_EQ(line->text, "");
  EXPECT_EQ(prefs().getInt("settings.hint.move"), 1);
}

// The rig with a torch in the weapon hand and a lamp over the player.
std::string torchRig() {
  return playerRigScene(R"({"name": "HintCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "HintLine", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Hints", "components": [{"type": "HelpHints", "line": "HintCanvas/HintLine", "seconds": 2}]},
    {"name": "Lamp", "position": [0, 2.6, 1.5], "components": [{"type": "Light", "range": 6}]})",
                        "", R"({"name": "Torch", "components": [
      {"type": "Light", "lightType": "Spot", "intensity": 2.2, "range": 22, "spotAngle": 50}, {"type": "Flashlight"}]})");
}

TEST(HelpHints, TheTorchIsTaughtTheFirstTimeNoLightButItsOwnReachesThePlayer) {
  PlayerRig rig(torchRig());
  Text* line = rig.w->find("HintLine")->getComponent<Text>();
  rig.w.runFor(2.1);  // past the walking hint
  // A grey night's ambient light, then a lamp overhead: not dark, whatever the torch does.
  rig.obj("Lamp").setActive(false);
  rig.w.runFor(1.0);
  EXPECT_EQ(line->text, "");
  RenderSettings::setAmbientLight({0, 0, 0, 1});
  rig.obj("Lamp").setActive(true);
  rig.w.runFor(1.0);
  EXPECT_EQ(line->text, "");
  // Out of the lamp's reach, only his own torch lights him.
  rig.obj("Lamp").setActive(false);
  rig.w.runFor(0.3);
  EXPECT_EQ(line->text, "F for the torch");
  // A pad switches the torch in hand with its fire button.
  rig.next(InputEvent::gamepadDown(GamepadButton::A));
  rig.w.frame();
  rig.next(InputEvent::gamepadUp(GamepadButton::A));
  rig.w.frame();
  EXPECT_EQ(line->text, "RT for the torch");
  rig.w.runFor(2.1);
  rig.w.runFor(1.0);
  EXPECT_EQ(line->text, "") << "once for good";
  EXPECT_EQ(prefs().getInt("settings.hint.torch"), 1);
}

TEST(HelpHints, InTheLanguageOfThePlayerAndNotWithCaptionsOff) {
  {
    SystemServices::setLanguageOverride("fr");
    PlayerRig rig(hintsRig());
    EXPECT_EQ(rig.w->find("HintLine")->getComponent<Text>()->text, "W A S D pour marcher, la souris pour regarder");
    SystemServices::clearLanguageOverride();
  }
  PlayerRig rig(hintsRig(), false);
  rig.w->system<GameSettings>().set(GameSettings::Setting::Captions, 0);
  rig.w.frames(3);
  EXPECT_EQ(rig.w->find("HintLine")->getComponent<Text>()->text, "");
}

}  // namespace
}  // namespace ah::test
