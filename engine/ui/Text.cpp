/*
 * Emits one draw item for a non-empty text, taking its lines from a single-entry layout cache that
 * is rebuilt when an input it compares has changed.
 */
#include "engine/ui/Text.h"

namespace ah {

const UiTextBlock& Text::layout(const UiRect& rect, float scale, const TextMeasurer& measurer) const {
  // Canvas units become pixels here: fontSize 14 at scale 1.5 is 21.
  const float pixelSize = static_cast<float>(fontSize) * scale;
  const Color c = drawColor();
  Cache& k = cache_;
  // The strings are compared last, after the cheaper fields. A fresh cache has a null measurer and
  // cannot match. Any new input to the layout must be added here and to the stores below, or stale
  // lines come back.
  if (k.measurer == &measurer && k.pixelSize == pixelSize && k.rect == rect && k.alignment == alignment &&
      k.richText == richText && k.wrap == wrap && k.color == c && k.text == text && k.font == font) {
    return k.block;
  }
  UiTextStyle style{font, pixelSize, c, alignment, richText, wrap};
  k.block = UiTextLayout::layout(text, style, rect, measurer);
  k.text = text;
  k.font = font;
  k.rect = rect;
  k.pixelSize = pixelSize;
  k.alignment = alignment;
  k.richText = richText;
  k.wrap = wrap;
  k.color = c;
  k.measurer = &measurer;
  return k.block;
}

void Text::appendDrawItems(const UiRect& rect, float scale, const TextMeasurer& measurer,
                           std::vector<UiDrawItem>& out) const {
  if (text.empty()) return;
  UiDrawItem item;
  item.kind = UiDrawItem::Kind::Text;
  item.source = this;
  item.rect = rect;
  item.color = drawColor();
  item.text = layout(rect, scale, measurer);
  item.font = font;
  item.fontSize = static_cast<float>(fontSize) * scale;
  item.alignment = alignment;
  out.push_back(std::move(item));
}

AH_REFLECT(Text) {
  t.field(AH_FIELD(text));
  t.field(AH_FIELD(font));
  t.field(AH_FIELD(fontSize));
  t.field(AH_FIELD(alignment));
  t.field(AH_FIELD(richText));
  t.field(AH_FIELD(wrap));
}

}  // namespace ah
