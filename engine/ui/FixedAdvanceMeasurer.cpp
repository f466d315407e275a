/*
 * Measures text without reading any font: three code points at size 20 are 30 wide.
 */
#include "engine/ui/FixedAdvanceMeasurer.h"

namespace ah {

float FixedAdvanceMeasurer::measure(std::string_view utf8, const std::string&, float fontSize) const {
  return static_cast<float>(codePointCount(utf8)) * 0.5f * fontSize;
}

float FixedAdvanceMeasurer::lineHeight(const std::string&, float fontSize) const { return fontSize; }

}  // namespace ah
