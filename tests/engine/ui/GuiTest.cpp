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
    if (Gui::button({440, 300, 400, 60}, "continue")) ++continued;
    if (Gui::button({440, 380, 400, 60}, "exit")) ++quit;
  }
};
void PausePanel::reflect(TypeBuilder<PausePanel>&) {}

TEST(UiGui, AButtonReportsTheClickInTheFrameOfTheRelease) {
  TestWorld w;
  auto& panel = w.make("MenuPause").addComponent<PausePanel>();
  UiSystem& ui = w->system<UiSystem>();
  w->time().timeScale = 0;  // the pause menu runs with the game frozen
  w.frame();

  ui.pointer(PointerEvent::down({640, 330}, 0));
  w.frame();
  EXPECT_EQ(panel.continued, 0) << "a press alone is no click";
  EXPECT_EQ(ui.guiDrawList()[2].state, GuiDrawItem::State::Active);
  ui.pointer(PointerEvent::up({650, 335}, 0));
  w.frame();
  EXPECT_EQ(panel.continued, 1);
  w.frame();
  EXPECT_EQ(panel.continued, 1) << "reported once";
  EXPECT_EQ(panel.quit, 0);

  // Down on one button and up on the other clicks neither.
  ui.pointer(PointerEvent::down({640, 330}));
  w.frame();
  ui.pointer(PointerEvent::up({640, 410}));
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
  ui.pointer(PointerEvent::move({640, 410}));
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
