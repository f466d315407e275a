#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/OverlayText.h"

namespace ah {

// A line of gold on the screen, rebuilt every frame from the store and placed by shares of the
// screen so it keeps its place at any size. Free mode has no gold: the line is left as it is.
class GoldDisplay : public Behaviour {
  AH_COMPONENT(GoldDisplay, Behaviour)

 public:
  Color textColor = Color::white();
  float horizontalOffset = 0.95f;
  float verticalOffset = 0.075f;
  float horizontalOffsetAmt = 0.78f;  // overwritten every frame with the two above
  float verticalOffsetAmt = 0.1f;
  float fontScale = 0.032f;  // share of the screen height
  Ref<OverlayText> guiTextComponent;  // found every frame on this object
  float oldWidth = 0;

  void update() override;

 protected:
  virtual std::string line() const = 0;
  // Writes the line, colour, offset and size into the overlay text found last.
  void apply();
};

}  // namespace ah
