#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "engine/core/World.h"
#include "engine/ui/UiRect.h"

namespace ah {

// Failed comparisons print the rectangle, not its bytes.
inline void PrintTo(const UiRect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace test {

// Where the UI element `name` (an object name, or a "Root/Child" path when the name is not
// unique) lands on the screen now, in pixels; nullopt when there is no such element. Tests press
// buttons through this rather than at pixels, so a layout change moves the press with it.
std::optional<UiRect> uiRect(World& world, std::string_view name);
std::optional<Vec2> uiCentre(World& world, std::string_view name);

// Loads "Main" on a 1280 x 720 screen, presses the button `name` of it as a pointer would and
// steps two frames, so the scene it opens is the active one; false when there is no such button.
bool pressOnMain(World& world, std::string_view name);

// The rectangle of the immediate-mode button labelled `label` in the last drawn GUI frame.
std::optional<UiRect> guiButtonRect(World& world, std::string_view label);

}  // namespace test
}  // namespace ah
