/*
 * Feeds pointer events to the UI system and checks how immediate-mode buttons and the list of
 * drawn items respond, first with direct events and then with a scripted input run that also
 * clicks a canvas button. Events show their effect in the next frame, when onGUI runs and its Gui
 * calls add draw items and report clicks, so the tests send events, run a frame, then look.
 */
#include <gtest/gtest.h>

#include "engine/ui/Gui.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {
namespace {

// A pause panel drawn each frame in onGUI, as the game's menus are.
class PausePanel : public Behaviour {
  AH_COMPONENT(PausePanel, Behaviour)

 public:
  int continued = 0, quit = 0;
  void onGUI() override {
    Gui::box({400, 200, 480, 320}, "paused");
    Gui::label({420, 220, 440, 30}, "pause");
    // True in the one frame that handles a release over the button after a press on it, so the
    // counter goes up once a click. As the third call, this is item 2 in the draw list.
    if (Gui::button({440, 300, 400, 60}, "continue")) ++continued;
    if (Gui::button({440, 380, 400, 60}, "exit")) ++quit;
  }
};

TEST(UiGui, AButtonReportsTheClickInTheFrameOfTheRelease) {
  TestWorld w;
  auto& panel = w.make("MenuPause").addComponent<PausePanel>();
  UiSystem& ui = w->system<UiSystem>();
  w->time().timeScale = 0;  // the pause menu runs with the game frozen
  w.frame();

  ui.pointer(UiPointerEvent::down({640, 330}, 0));
  w.frame();
  EXPECT_EQ(panel.continued, 0) << "a press alone is no click";
  EXPECT_EQ(ui.guiDrawList()[2].state, GuiDrawItem::State::Active);
  // The release is ten pixels along from the press but still on the same button, which is enough
  // for a click.
  ui.pointer(UiPointerEvent::up({650, 335}, 0));
  w.frame();
  EXPECT_EQ(panel.continued, 1);
  w.frame();
  EXPECT_EQ(panel.continued, 1) << "reported once";
  EXPECT_EQ(panel.quit, 0);

  // Down on one button and up on the other clicks neither.
  ui.pointer(UiPointerEvent::down({640, 330}));
  w.frame();
  ui.pointer(UiPointerEvent::up({640, 410}));
  w.frame();
  EXPECT_EQ(panel.continued, 1);
  EXPECT_EQ(panel.quit, 0);
  // Down and up between two frames still clicks.
  click(ui, {640, 410});
  w.frame();
  EXPECT_EQ(panel.quit, 1);
}

TEST(UiGui, TheDrawListHoldsWhatWasDrawnWhere) {
  TestWorld w;
  w.make("MenuPause").addComponent<PausePanel>();
  UiSystem& ui = w->system<UiSystem>();
  ui.pointer(UiPointerEvent::move({640, 410}));
  w.frame();
  const auto& list = ui.guiDrawList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].kind, GuiDrawItem::Kind::Box);
  EXPECT_EQ(list[0].rect, UiRect(400, 200, 480, 320));
  EXPECT_EQ(list[1].kind, GuiDrawItem::Kind::Label);
  EXPECT_EQ(list[1].text, "pause");
  EXPECT_EQ(list[2].text, "continue");
  EXPECT_EQ(list[2].state, GuiDrawItem::State::Normal);
  EXPECT_EQ(list[3].state, GuiDrawItem::State::Hover) << "the mouse is over exit";

  // Nothing drawn in a frame: the list is empty, not last frame's.
  w->find("MenuPause")->setActive(false);
  w.frame();
  EXPECT_TRUE(ui.guiDrawList().empty());
}

}  // namespace
}  // namespace ah::test

#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"

namespace ah::test {
namespace {

class ClickCounter : public Behaviour {
  AH_COMPONENT(ClickCounter, Behaviour)

 public:
  int clicks = 0;
  void Clicked() { ++clicks; }
};
// The scene below names this method as text in its button's onClick, so the string here and the
// one in the scene must match.
AH_REFLECT(ClickCounter) { t.method("Clicked", &ClickCounter::Clicked); }

// The whole way a player's click takes: a script file's events, the input system, the UI.
TEST(UiFromInput, ScriptedPointerClicksCanvasAndImmediateButtons) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform",
      "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [{"name": "button", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [100, 100], "sizeDelta": [200, 80]},
       {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "counter", "method": "Clicked"}]}]}]},
    {"name": "counter", "components": [{"type": "ClickCounter"}]},
    {"name": "MenuPause", "components": [{"type": "PausePanel"}]}
  ]})")) << w.lastError();
  std::string error;
  // The two kinds of button share the screen without overlap: the canvas button spans x 100 to 300
  // and y 100 to 180, while the pause panel starts at x 400.
  auto script = ScriptedInput::parse(R"({"events": [
    {"frame": 2, "type": "mouseMove", "x": 150, "y": 130},
    {"frame": 2, "type": "mouseDown", "button": 0},
    {"frame": 3, "type": "mouseUp", "button": 0},
    {"frame": 4, "type": "touchBegan", "id": 3, "x": 640, "y": 330},
    {"frame": 5, "type": "touchEnded", "id": 3, "x": 640, "y": 330},
    {"frame": 6, "type": "mouseMove", "x": 700, "y": 410},
    {"frame": 6, "type": "mouseDown", "button": 1},
    {"frame": 7, "type": "mouseUp", "button": 1}
  ]})", "clicks.json", &error);
  ASSERT_TRUE(script) << error;
  w->system<InputSystem>().setScript(std::make_shared<const ScriptedInput>(std::move(*script)));
  auto* counter = w->find("counter")->getComponent<ClickCounter>();
  auto* panel = w->find("MenuPause")->getComponent<PausePanel>();
  // Runs through frame 3, where the mouse button is let go; the next two frames end with the
  // touch's release, and three more take in the right click of frames 6 and 7.
  w.frames(3);
  EXPECT_EQ(counter->clicks, 1) << "the canvas button took the mouse click";
  w.frames(2);
  EXPECT_EQ(panel->continued, 1) << "the immediate-mode button took the touch";
  w.frames(3);
  // The right click lands on the exit button, x 440 to 840 and y 380 to 440, so the zero comes
  // from the button number and not from a miss.
  EXPECT_EQ(panel->quit, 0) << "a right click is not a pointer press";
}

}  // namespace
}  // namespace ah::test

namespace ah::test {
namespace {

// A system made after the UI (as the advert stand-ins are) still draws into this frame.
class LateGuiSystem : public System {
 public:
  explicit LateGuiSystem(World&) {}
  void gui() override { Gui::box({0, 0, 320, 50}, "Advert"); }
};

TEST(UiGui, SystemsMadeAfterTheUiStillDrawThisFrame) {
  TestWorld w;
  UiSystem& ui = w->system<UiSystem>();
  // The returned system is not needed: the call is there to create it, and asking for UiSystem
  // first is what makes this one the later of the two.
  w->system<LateGuiSystem>();
  w.frame();
  ASSERT_EQ(ui.guiDrawList().size(), 1u);
  EXPECT_EQ(ui.guiDrawList()[0].text, "Advert");
}

}  // namespace
}  // namespace ah::test
