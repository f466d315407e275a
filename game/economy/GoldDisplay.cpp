/*
 * Shared frame for the on-screen gold lines: subclasses supply line(), and this class finds the
 * overlay text, fills it and places it. update() must have found the text before apply() can
 * write, so an early apply() does nothing.
 */
#include "game/economy/GoldDisplay.h"

#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "game/flow/FlowNames.h"

namespace ah {

AH_REFLECT(GoldDisplay) {
  t.field(AH_FIELD(textColor));
  t.field(AH_FIELD(horizontalOffset));
  t.field(AH_FIELD(verticalOffset));
  t.field(AH_FIELD(horizontalOffsetAmt));
  t.field(AH_FIELD(verticalOffsetAmt));
  t.field(AH_FIELD(fontScale));
  t.field(AH_FIELD(guiTextComponent));
  t.field(AH_FIELD(oldWidth));
}

void GoldDisplay::update() {
  // Leaving before the lookup keeps guiTextComponent as it was, so in free mode a direct apply()
  // has no newly found text.
  if (prefs().getInt(FlowKeys::kFreeMode) != 0) return;
  horizontalOffsetAmt = horizontalOffset;
  verticalOffsetAmt = verticalOffset;
  guiTextComponent = Ref<OverlayText>(getComponent<OverlayText>());
  apply();
}

void GoldDisplay::apply() {
  OverlayText* text = guiTextComponent.get();
  if (!text) return;
  const auto width = static_cast<float>(Screen::width());
  const auto height = static_cast<float>(Screen::height());
  text->text = line();
  text->color = textColor;
  text->pixelOffset = Vec2(horizontalOffsetAmt * width, verticalOffsetAmt * height);
  // With fontScale 0.032 a 720 pixel high screen gives 23.04, rounded to 23.
  text->fontSize = roundHalfEven(fontScale * height);
  oldWidth = width;
}

}  // namespace ah
