#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/GlyphAtlas.h"

namespace ah {

struct Glyph {
  AtlasRect rect;          // where the coverage bitmap sits in the atlas
  bool hasBitmap = false;  // false for spaces
  int bearingX = 0;        // pen position to the bitmap's left edge, pixels
  int bearingY = 0;        // baseline up to the bitmap's top row, pixels
  float advance = 0.0f;    // pen movement, pixels
  int face = -1;           // index in the fallback chain; -1 for the missing-glyph box
  bool missing = false;    // no font in the chain has this character
};

struct LineMetrics {
  float ascender = 0.0f;   // above the baseline, pixels
  float descender = 0.0f;  // below the baseline, pixels (positive)
};

// A fallback chain of font files rasterised on demand into one glyph atlas. Each character
// comes from the first file that has it; a character none has is drawn as a hollow box.
class Font {
 public:
  // Logs each file that cannot be opened; nothing when none can.
  static std::unique_ptr<Font> load(const std::vector<std::string>& files, const AtlasSettings& atlas = {});
  // The chain FontLocator finds on this machine.
  static std::unique_ptr<Font> loadDefault(const AtlasSettings& atlas = {});
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Rasterises on first use; the reference stays valid for the font's life.
  const Glyph& glyph(char32_t codepoint, int pixelSize);
  // The first face with the character, or -1.
  int faceFor(char32_t codepoint);
  // Pair adjustment from the face's kerning table (0 when the two come from different faces).
  float kerning(char32_t left, char32_t right, int pixelSize);
  LineMetrics lineMetrics(int face, int pixelSize);

  int faceCount() const;
  const std::string& facePath(int face) const;
  const GlyphAtlas& atlas() const { return atlas_; }

 private:
  struct Impl;
  Font();

  std::unique_ptr<Impl> impl_;
  GlyphAtlas atlas_;
};

}  // namespace ah
