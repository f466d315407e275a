/*
 * Draws five buttons in a column, centred across the screen and 50 units apart, and loads the
 * scene with the pressed button's number.
 */
#include "game/flow/scenes_control.h"

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Gui.h"

namespace ah {

void scenes_control::onGUI() {
  const int x = Screen::width() / 2 - 50;
  for (int n = 1; n <= 5; ++n) {
    if (Gui::button(UiRect(static_cast<float>(x), 50.0f * n, 100, 20),
                    fmt::format("scene {}", n))) {
      world().loadScene(n);
    }
  }
}

}  // namespace ah
