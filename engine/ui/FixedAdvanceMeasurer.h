#pragma once

#include "engine/ui/TextMeasurer.h"

namespace ah {

// Every code point advances half the font size; lines are one font size apart. Good enough
// to lay text out in tests and headless runs.
class FixedAdvanceMeasurer final : public TextMeasurer {
 public:
  float measure(std::string_view utf8, const std::string& font, float fontSize) const override;
  float lineHeight(const std::string& font, float fontSize) const override;
};

}  // namespace ah
