// Text as players' languages and modders' scenes give it: UTF-8 decoding, rich-text markup and
// line layout, by the fixed-advance measurer and by a real font when one is installed.
#include <memory>
#include <string>

#include "engine/ui/FixedAdvanceMeasurer.h"
#include "engine/ui/gl/Font.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiTextLayout.h"
#include "engine/ui/Utf8.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  if (size < 2) return 0;
  // The first two bytes pick a width and a style; the rest is the text.
  const float width = static_cast<float>(data[0]);
  const uint8_t flags = data[1];
  const std::string_view text = ah::fuzz::text(data + 2, size - 2);

  const std::u32string decoded = ah::decodeUtf8(text);
  // What decoding gives encodes to text that decodes to the same again.
  if (ah::decodeUtf8(ah::encodeUtf8(decoded)) != decoded) __builtin_trap();
  ah::RichText::parse(text, ah::Color::white());
  ah::RichText::strip(text);

  static const ah::FixedAdvanceMeasurer measurer;
  ah::UiTextStyle ui;
  ui.fontSize = 4.0f + static_cast<float>(flags & 0x1f);
  ui.richText = flags & 0x20;
  ui.wrap = flags & 0x40;
  ah::UiTextLayout::layout(text, ui, ah::UiRect(0, 0, width, 100), measurer);

  static const std::unique_ptr<ah::Font> font = ah::Font::loadDefault();
  if (font) {
    ah::TextStyle style;
    style.pixelSize = 8 + (flags & 0x0f);
    style.wrapWidth = (flags & 0x80) ? width : 0.0f;
    ah::layoutText(*font, text, style, {width, 0.0f});
  }
  return 0;
}
