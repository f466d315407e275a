/*
 * Opens a list of font files with FreeType and turns characters into coverage bitmaps in a glyph
 * atlas, at the first request for each size. A glyph request finds the face that has the
 * character, sets that face's pixel size, renders, and stores the result under face, glyph index
 * and size. Line metrics and kerning use the same faces and the same size setter, because a
 * FreeType face holds one current size at a time.
 */
#include "engine/ui/gl/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/ui/FontLocator.h"

namespace ah {
namespace {
constexpr int kMinSize = 1;
constexpr int kMaxSize = 512;
}  // namespace

struct Font::Impl {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
  std::vector<std::string> paths;
  std::vector<int> currentSize;  // per face, to skip redundant FT_Set_Pixel_Sizes
  // Face and glyph index by code point. {-1, 0} records that no face has the character, so a miss
  // is searched for once too.
  std::unordered_map<char32_t, std::pair<int, FT_UInt>> lookup;
  // Keyed by face, glyph index and size; node-based so references stay put.
  std::unordered_map<uint64_t, Glyph> glyphs;
  std::unordered_map<uint64_t, LineMetrics> metrics;

  bool setSize(int face, int size) {
    if (currentSize[static_cast<size_t>(face)] == size) return true;
    if (FT_Set_Pixel_Sizes(faces[static_cast<size_t>(face)], 0, static_cast<FT_UInt>(size)) != 0) return false;
    // The remembered size changes only after FreeType accepts the new one, so a failed call is
    // tried again next time.
    currentSize[static_cast<size_t>(face)] = size;
    return true;
  }
  // Packs face + 1 from bit 48, the size from bit 32 and the glyph index below. Face 0, index 5,
  // size 16 gives 0x0001001000000005. Face -1 becomes 0, so missing characters of one size share
  // one box; sizes up to kMaxSize stay clear of the face bits.
  static uint64_t key(int face, uint32_t index, int size) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(face + 1)) << 48) | (static_cast<uint64_t>(size) << 32) | index;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}

Font::~Font() {
  // Faces go before the library that owns them: FT_Done_FreeType would free them itself, leaving
  // these handles dangling.
  for (FT_Face f : impl_->faces) FT_Done_Face(f);
  if (impl_->library) FT_Done_FreeType(impl_->library);
}

std::unique_ptr<Font> Font::load(const std::vector<std::string>& files, const AtlasSettings& atlas) {
  std::unique_ptr<Font> font(new Font());
  font->atlas_ = GlyphAtlas(atlas);
  Impl& impl = *font->impl_;
  if (FT_Init_FreeType(&impl.library) != 0) {
    Log::error("fonts: FreeType does not start");
    return nullptr;
  }
  for (const auto& path : files) {
    FT_Face face = nullptr;
    // Collections (.ttc) hold several faces; the first is the regular one in ours.
    if (FT_New_Face(impl.library, path.c_str(), 0, &face) != 0) {
      Log::errorf("fonts: cannot open '{}'", path);
      continue;
    }
    if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    impl.faces.push_back(face);
    impl.paths.push_back(path);
    // 0 is below kMinSize, so the first setSize always reaches FreeType. A file that fails to open
    // adds to none of the three lists, which keeps their indices in step.
    impl.currentSize.push_back(0);
  }
  if (impl.faces.empty()) {
    Log::error("fonts: no usable font file; text cannot be drawn");
    return nullptr;
  }
  return font;
}

std::unique_ptr<Font> Font::loadDefault(const AtlasSettings& atlas) { return load(FontLocator::defaultChain(), atlas); }

int Font::faceCount() const { return static_cast<int>(impl_->faces.size()); }
const std::string& Font::facePath(int face) const { return impl_->paths.at(static_cast<size_t>(face)); }

int Font::faceFor(char32_t codepoint) {
  auto it = impl_->lookup.find(codepoint);
  if (it == impl_->lookup.end()) {
    std::pair<int, FT_UInt> found{-1, 0};
    for (size_t f = 0; f < impl_->faces.size(); ++f) {
      const FT_UInt index = FT_Get_Char_Index(impl_->faces[f], codepoint);
      if (index != 0) {
        found = {static_cast<int>(f), index};
        break;
      }
    }
    it = impl_->lookup.emplace(codepoint, found).first;
  }
  return it->second.first;
}

LineMetrics Font::lineMetrics(int face, int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
  // Face -1, which faceFor returns for a missing character, takes the first face's metrics; load
  // gives out no font without one.
  if (face < 0 || face >= faceCount()) face = 0;
  const uint64_t k = Impl::key(face, 0, pixelSize);
  auto it = impl_->metrics.find(k);
  if (it != impl_->metrics.end()) return it->second;
  LineMetrics m;
  if (impl_->setSize(face, pixelSize)) {
    const FT_Size_Metrics& sm = impl_->faces[static_cast<size_t>(face)]->size->metrics;
    m.ascender = static_cast<float>(sm.ascender) / 64.0f;
    // FreeType counts in 1/64 pixel and its descender is negative below the baseline: -192 becomes
    // 3.0.
    m.descender = static_cast<float>(-sm.descender) / 64.0f;
  } else {
    m.ascender = static_cast<float>(pixelSize) * 0.8f;
    m.descender = static_cast<float>(pixelSize) * 0.2f;
  }
  impl_->metrics.emplace(k, m);
  return m;
}

const Glyph& Font::glyph(char32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
  const int face = faceFor(codepoint);
  const FT_UInt index = face >= 0 ? impl_->lookup[codepoint].second : 0;
  const uint64_t k = Impl::key(face, index, pixelSize);
  auto it = impl_->glyphs.find(k);
  if (it != impl_->glyphs.end()) return it->second;

  Glyph g;
  g.face = face;
  FT_Face f = face >= 0 ? impl_->faces[static_cast<size_t>(face)] : nullptr;
  // A face that has the character but yields no 8-bit grey bitmap for it gets the box as well.
  if (f && impl_->setSize(face, pixelSize) && FT_Load_Glyph(f, index, FT_LOAD_RENDER) == 0 &&
      f->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    const FT_Bitmap& bm = f->glyph->bitmap;
    g.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
    g.bearingX = f->glyph->bitmap_left;
    g.bearingY = f->glyph->bitmap_top;
    if (bm.width > 0 && bm.rows > 0) {
      auto rect = atlas_.insert(static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.buffer, bm.pitch);
      if (rect) {
        g.rect = *rect;
        g.hasBitmap = true;
      } else {
        Log::warningf("fonts: glyph U+{:04X} at {} px is too large for the atlas", static_cast<uint32_t>(codepoint),
                      pixelSize);
      }
    }
  } else {
    // A hollow box the height of capitals: plainly "a character is missing here".
    g.missing = true;
    g.face = -1;
    // At 20 px the box is 10 by 14 with a 1 px line, 2 px free at each side and an advance of 14.
    // The minimum of 3 by 4 leaves a hollow centre even at 1 px.
    const int w = std::max(3, static_cast<int>(std::lround(pixelSize * 0.5f)));
    const int h = std::max(4, static_cast<int>(std::lround(pixelSize * 0.7f)));
    const int t = std::max(1, pixelSize / 14);
    std::vector<uint8_t> box(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (x < t || y < t || x >= w - t || y >= h - t) box[static_cast<size_t>(y * w + x)] = 255;
      }
    }
    const int side = std::max(1, static_cast<int>(std::lround(pixelSize * 0.08f)));
    g.bearingX = side;
    g.bearingY = h;
    g.advance = static_cast<float>(w + 2 * side);
    if (auto rect = atlas_.insert(w, h, box.data(), w)) {
      g.rect = *rect;
      g.hasBitmap = true;
    }
  }
  return impl_->glyphs.emplace(k, g).first->second;
}

float Font::kerning(char32_t left, char32_t right, int pixelSize) {
  const int a = faceFor(left), b = faceFor(right);
  if (a < 0 || a != b) return 0.0f;
  FT_Face f = impl_->faces[static_cast<size_t>(a)];
  // Kerning comes scaled to the face's current size, so the size must be set first.
  if (!FT_HAS_KERNING(f) || !impl_->setSize(a, std::clamp(pixelSize, kMinSize, kMaxSize))) return 0.0f;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(f, impl_->lookup[left].second, impl_->lookup[right].second, FT_KERNING_DEFAULT, &delta) != 0) {
    return 0.0f;
  }
  return static_cast<float>(delta.x) / 64.0f;
}

}  // namespace ah
