/*
 * Pushes raw mouse and touch events into InputSystem and counts the clicks that come out at a
 * canvas button and at an immediate-mode button. The same presses run for the left mouse button, a
 * finger and the right mouse button, which must click neither. A last test checks that one
 * setScreenSize call reaches Screen, UiSystem and InputSystem alike.
 */
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah {
namespace {

// Counts clicks of one immediate-mode button.
class RouterTestGui : public Behaviour {
  AH_COMPONENT(RouterTestGui, Behaviour)
 public:
  int clicks = 0;
  void onGUI() override { clicks += Gui::button({100, 100, 80, 30}, "Go") ? 1 : 0; }
};
void RouterTestGui::reflect(TypeBuilder<RouterTestGui>&) {}
AH_REGISTER_COMPONENT(RouterTestGui);

struct RouterCase {
  const char* name;
  int button;      // mouse button, or -1 for a finger
  int wantClicks;  // on both the canvas button and the GUI button
};

class PointerRouterTest : public ::testing::TestWithParam<RouterCase> {};

TEST_P(PointerRouterTest, InputReachesCanvasAndImmediateModeButtons) {
  const RouterCase c = GetParam();
  test::TestWorld w;
  w->system<PointerRouter>();
  auto& input = w->system<InputSystem>();
  Canvas& canvas = test::makeCanvas(w);
  GameObject& b = w.make("Button", &canvas.gameObject());
  test::placeAt(b, {640, 360}, {200, 100});
  b.addComponent<Image>();
  int canvasClicks = 0;
  b.addComponent<Button>().addListener([&] { ++canvasClicks; });
  auto& gui = w.make("gui").addComponent<RouterTestGui>();
  w.frame();

  // Press and release go into separate frames, so the down is handled before the up arrives. Both
  // touch events carry the same id, which makes them one finger.
  auto press = [&](Vec2 at) {
    if (c.button < 0) {
      input.push(InputEvent::touch(InputEvent::Type::TouchBegan, 7, at));
      w.frame();
      input.push(InputEvent::touch(InputEvent::Type::TouchEnded, 7, at));
    } else {
      // The button events carry no position, so the move has to come first.
      input.push(InputEvent::mouseMove(at, Vec2(0)));
      input.push(InputEvent::mouseDown(c.button));
      w.frame();
      input.push(InputEvent::mouseUp(c.button));
    }
    w.frame();
  };
  // The canvas button covers 540 to 740 by 310 to 410, the GUI one 100 to 180 by 100 to 130. They
  // don't overlap, so each press can count for one button only.
  press({640, 360});
  press({140, 115});
  EXPECT_EQ(canvasClicks, c.wantClicks);
  EXPECT_EQ(gui.clicks, c.wantClicks);
}

INSTANTIATE_TEST_SUITE_P(Pointers, PointerRouterTest,
                         ::testing::Values(RouterCase{"LeftMouse", 0, 1}, RouterCase{"Finger", -1, 1},
                                           RouterCase{"RightMouse", 1, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PointerRouter, ScreenSizeReachesScreenUiAndInput) {
  test::TestWorld w;
  // Screen's size is static and outlives this world, so it is put back at the end for the tests
  // that follow.
  const int oldW = Screen::width(), oldH = Screen::height();
  PointerRouter::setScreenSize(w.world(), 800, 600);
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(w->system<UiSystem>().screenSize(), Vec2(800, 600));
  EXPECT_EQ(w->system<InputSystem>().screenSize(), Vec2(800, 600));
  Screen::setSize(oldW, oldH);
}

}  // namespace
}  // namespace ah
