#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace ah {

// Text with its markup taken out: <color=#rrggbb[aa]> or <color=name> ... </color> colour the
// text between them; <b>, <i> and <size=n> tags are removed (their text keeps the base look).
// Anything that is not one of these tags stays as written.
struct RichText {
  std::string plain;
  // For each byte of `plain`, an index into `palette`; palette[0] is the base colour.
  std::vector<uint8_t> colorIndex;
  std::vector<Color> palette;

  static RichText parse(std::string_view text, Color base);
  static RichText plainText(std::string_view text, Color base);
  // Removes the markup only (what the log and measurement see).
  static std::string strip(std::string_view text);
  static std::optional<Color> parseColor(std::string_view value);
};

}  // namespace ah
