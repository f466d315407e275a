/*
 * Builds a text item by copying the look from the style and taking the lines from the layout call,
 * which also receives the item's rectangle to fill.
 */
#include "engine/ui/UiDrawItem.h"

namespace ah {

UiDrawItem UiDrawItem::textAt(const Component* source, std::string_view text, const UiTextStyle& style, Vec2 at,
                              TextAlignment alignment, const TextMeasurer& measurer) {
  UiDrawItem item;
  item.kind = Kind::Text;
  item.source = source;
  item.color = style.color;
  item.font = style.font;
  item.fontSize = style.fontSize;
  item.alignment = style.alignment;
  item.text = UiTextLayout::layoutAt(text, style, at, style.alignment, alignment, measurer, item.rect);
  return item;
}

}  // namespace ah
