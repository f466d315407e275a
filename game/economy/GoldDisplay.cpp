#include "game/economy/GoldDisplay.h"

#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"

namespace ah {

void GoldDisplay::reflect(TypeBuilder<GoldDisplay>& t) {
  t.field("textColor", &GoldDisplay::textColor);
  t.field("horizontalOffset", &GoldDisplay::horizontalOffset);
  t.field("verticalOffset", &GoldDisplay::verticalOffset);
  t.field("horizontalOffsetAmt", &GoldDisplay::horizontalOffsetAmt);
  t.field("verticalOffsetAmt", &GoldDisplay::verticalOffsetAmt);
  t.field("fontScale", &GoldDisplay::fontScale);
  t.field("guiTextComponent", &GoldDisplay::guiTextComponent);
  t.field("oldWidth", &GoldDisplay::oldWidth);
}

void GoldDisplay::update() {
  if (prefs().getInt("FREEMODE") != 0) return;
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
  text->fontSize = roundHalfEven(fontScale * height);
  oldWidth = width;
}

}  // namespace ah
