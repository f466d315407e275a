#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ah {

// Glyph metrics for text layout. The renderer plugs in real font metrics; without one the UI
// uses FixedAdvanceMeasurer so layout works headless.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width in pixels of one line of UTF-8 text (no line breaks in it).
  virtual float measure(std::string_view utf8, const std::string& font, float fontSize) const = 0;
  // Distance between two baselines.
  virtual float lineHeight(const std::string& font, float fontSize) const = 0;

  // Byte length of the UTF-8 sequence starting with `lead` (1 for stray continuation bytes,
  // so broken text still advances).
  static int sequenceLength(unsigned char lead);
  static int codePointCount(std::string_view utf8);
};

}  // namespace ah
