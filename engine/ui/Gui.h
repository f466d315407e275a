#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiRect.h"

namespace ah {

// What the immediate-mode GUI drew in one frame, for the renderer and for tests.
struct GuiDrawItem {
  enum class Kind { Box, Label, Button, Panel };
  enum class State { Normal, Hover, Active };
  Kind kind = Kind::Box;
  UiRect rect;  // pixels, top-left origin
  std::string text;
  Color color = Color::white();
  State state = State::Normal;
  // Labels read from the top-left; boxes title their top; buttons centre their label.
  TextAnchor alignment = TextAnchor::UpperLeft;
  float fontSize = 14;  // pixels
};

// Immediate-mode interface, called from onGUI. Rectangles are screen pixels from the top-left,
// the same convention as the rest of the UI. Pointer events come through UiSystem::pointer;
// it works at time scale 0.
class Gui {
 public:
  // True in the frame a pointer is released inside the rectangle after going down inside it
  // (the press may be frames earlier). One release clicks one button: the first asked.
  static bool button(const UiRect& rect, std::string_view label);
  static void label(const UiRect& rect, std::string_view text);
  static void box(const UiRect& rect, std::string_view text = {});
  // A box in the tint itself, hiding what is under it (a box is see-through).
  static void panel(const UiRect& rect, std::string_view text = {});
  // The tint of what is drawn next in this frame (white again each frame).
  static void setColor(Color c);
  static Color color();
  // The last completed frame's items.
  static const std::vector<GuiDrawItem>& drawList();
};

}  // namespace ah
