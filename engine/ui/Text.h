#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiTextLayout.h"

namespace ah {

// Text in its rectangle: broken on '\n' and wrapped to the width, aligned nine ways. Colour
// tags colour parts of it when richText is on (they never count towards its width).
class Text final : public Graphic {
  AH_COMPONENT(Text, Graphic)

 public:
  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  // Off: lines run past the rectangle instead of wrapping.
  bool wrap = true;

  // The lines as laid out for `rect` (pixels) at canvas scale `scale`; cached while nothing
  // that affects them changes.
  const UiTextBlock& layout(const UiRect& rect, float scale, const TextMeasurer& measurer) const;

  void appendDrawItems(const UiRect& rect, float scale, const TextMeasurer& measurer,
                       std::vector<UiDrawItem>& out) const override;

 private:
  struct Cache {
    std::string text, font;
    UiRect rect;
    float pixelSize = -1;
    TextAnchor alignment{};
    bool richText = false, wrap = false;
    Color color;
    const TextMeasurer* measurer = nullptr;
    UiTextBlock block;
  };
  mutable Cache cache_;
};

}  // namespace ah
