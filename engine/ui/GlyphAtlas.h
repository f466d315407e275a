#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ah {

struct AtlasSettings {
  int pageWidth = 512;
  int initialHeight = 256;
  int maxHeight = 2048;  // a page grows to this height, then a new page starts
  int padding = 1;       // empty pixels around each glyph so filtering never bleeds
};

struct AtlasRect {
  int page = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// Coverage bitmaps (one byte a pixel) packed in shelves. A full page first doubles its height
// (rectangles keep their pixel positions, so nothing already placed moves), and once at the
// limit a new page opens. Pages carry a version so the GPU copy knows when to refresh.
class GlyphAtlas {
 public:
  struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint64_t version = 0;
  };

  explicit GlyphAtlas(const AtlasSettings& settings = {});

  // Copies `width` x `height` bytes (rows `pitch` bytes apart) in; nothing when the bitmap
  // could never fit a page.
  std::optional<AtlasRect> insert(int width, int height, const uint8_t* pixels, int pitch);

  const std::vector<Page>& pages() const { return pages_; }
  const AtlasSettings& settings() const { return settings_; }
  // Unique across atlases so a renderer's texture cache cannot confuse two of them.
  uint64_t id() const { return id_; }

 private:
  struct Shelf {
    int y, height, x;
  };
  bool place(int page, int w, int h, AtlasRect& out);
  void openPage();

  AtlasSettings settings_;
  std::vector<Page> pages_;
  std::vector<std::vector<Shelf>> shelves_;
  uint64_t id_;
};

}  // namespace ah
