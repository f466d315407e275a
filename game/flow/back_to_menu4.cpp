/*
 * Draws a button that loads scene 0 when it is pressed.
 */
#include "game/flow/back_to_menu4.h"

#include "engine/core/World.h"
#include "engine/ui/Gui.h"

namespace ah {

void back_to_menu4::onGUI() {
  if (Gui::button(UiRect(10, 10, 60, 20), "MENU")) world().loadScene(0);
}

}  // namespace ah
