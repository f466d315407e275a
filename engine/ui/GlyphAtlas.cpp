/*
 * Packs glyph bitmaps into pages, in rows called shelves. insert adds the padding, asks place for
 * room on the newest page, opens another page if that fails, then copies the pixels in and raises
 * the page's version. pages_ and shelves_ run in parallel, one shelf list a page, and openPage
 * extends both together. Older pages are not searched again.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace ah {
namespace {
uint64_t nextAtlasId() {
  static uint64_t next = 1;
  return next++;
}
}  // namespace

GlyphAtlas::GlyphAtlas(const AtlasSettings& settings) : settings_(settings), id_(nextAtlasId()) {
  settings_.pageWidth = std::max(settings_.pageWidth, 16);
  settings_.initialHeight = std::clamp(settings_.initialHeight, 16, std::max(settings_.maxHeight, 16));
  settings_.maxHeight = std::max(settings_.maxHeight, settings_.initialHeight);
  settings_.padding = std::max(settings_.padding, 0);
  openPage();
}

void GlyphAtlas::openPage() {
  Page p;
  p.width = settings_.pageWidth;
  p.height = settings_.initialHeight;
  p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0);
  p.version = 1;
  pages_.push_back(std::move(p));
  shelves_.emplace_back();
}

bool GlyphAtlas::place(int page, int w, int h, AtlasRect& out) {
  Page& p = pages_[static_cast<size_t>(page)];
  auto& shelves = shelves_[static_cast<size_t>(page)];
  // The first shelf tall enough (but not wastefully tall) with room left.
  for (Shelf& s : shelves) {
    // A glyph 10 high, padding included, accepts shelves 10 to 20 high; one of 24 is passed over.
    if (h <= s.height && h * 2 >= s.height && s.x + w <= p.width) {
      out = {page, s.x, s.y, w, h};
      s.x += w;
      return true;
    }
  }
  const int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
  if (w > p.width) return false;
  while (top + h > p.height) {
    if (p.height * 2 > settings_.maxHeight) return false;
    p.height *= 2;
    // The width is unchanged, so row offsets hold and the existing pixels stay in place.
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0);
  }
  shelves.push_back({top, h, w});
  out = {page, 0, top, w, h};
  return true;
}

std::optional<AtlasRect> GlyphAtlas::insert(int width, int height, const uint8_t* pixels, int pitch) {
  const int pad = settings_.padding;
  const int w = width + 2 * pad, h = height + 2 * pad;
  if (w > settings_.pageWidth || h > settings_.maxHeight) return std::nullopt;
  AtlasRect r;
  const int page = static_cast<int>(pages_.size()) - 1;
  if (!place(page, w, h, r)) {
    openPage();
    // Doubling can stop short of the limit: from 256 with a limit of 2000 a page ends at 1024, so
    // a taller bitmap fails here too.
    if (!place(page + 1, w, h, r)) return std::nullopt;
  }
  // Looked up only now, since openPage may have moved the pages.
  Page& p = pages_[static_cast<size_t>(r.page)];
  // Null pixels reserve the rectangle without writing to it.
  for (int row = 0; row < height && pixels; ++row) {
    std::memcpy(&p.pixels[static_cast<size_t>(r.y + pad + row) * static_cast<size_t>(p.width) +
                          static_cast<size_t>(r.x + pad)],
                pixels + static_cast<ptrdiff_t>(row) * pitch, static_cast<size_t>(width));
  }
  ++p.version;
  return AtlasRect{r.page, r.x + pad, r.y + pad, width, height};
}

}  // namespace ah
